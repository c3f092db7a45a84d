/*
 * Finds processes by reading their command lines from /proc, signals them, and makes sleep
 * commands that can be told apart there.
 */
#include "processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>

QList<qint64> ProcessesMentioning(const QString& marker) {
    QList<qint64> pids;
    const QByteArray wanted = QFile::encodeName(marker);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == QCoreApplication::applicationPid()) continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process can end between the listing and this open.
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Arguments are separated by zero bytes here, so a marker that spans two of them with a
        // space is not found.
        const QByteArray line = file.readAll();
        if (line.contains(wanted) && !line.startsWith(RENDAVOXIL_BINARY)) pids.append(pid);
    }
    return pids;
}

void SignalAll(const QList<qint64>& pids, int signal) {
    for (qint64 pid : pids)
        ::kill(static_cast<pid_t>(pid), signal);
}

SleepCommand UniqueSleepCommand() {
    static int made = 0;
    // Process 1234 gets 30.1234001 first, then 30.1234002.
    return {QStringLiteral("30.%1%2").arg(QCoreApplication::applicationPid()).arg(++made, 3, 10, QLatin1Char('0'))};
}
