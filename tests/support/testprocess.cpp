/*
 * Ends a child process and picks lines out of its output; lines() appends new output to a buffer
 * that is never cut, and waitForLine and takeInput both search the result.
 */
#include "testprocess.h"

#include <QElapsedTimer>
#include <signal.h>

void TestProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QStringList TestProcess::lines() {
    output_ += process_.readAllStandardOutput();
    // Whole lines only: the last one may still be on its way.
    return QString::fromUtf8(output_.left(output_.lastIndexOf('\n') + 1)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TestProcess::waitForLine(const QString& line, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!lines().contains(line)) {
        if (waited.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(100);
    }
    return true;
}

QStringList TestProcess::takeInput() {
    const QStringList all = lines();
    QStringList input;
    for (int i = taken_; i < all.size(); ++i)
        if (all[i].startsWith(QLatin1String("key ")) || all[i].startsWith(QLatin1String("button ")))
            input.append(all[i]);
    // Counts every line, not only input ones, so the next call starts behind all seen so far; this
    // holds because earlier lines keep their positions.
    taken_ = all.size();
    return input;
}
