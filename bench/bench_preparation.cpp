// Preparing large scripts on the GUI thread, as the run button and Ctrl+W do: a script of 1 MB with a block
// comment on every few lines, through PrepareInstructions; the reference is the removal of every copy of each
// comment at once, one comment after the other (the way comments were once removed), timed in the same process
// on smaller texts, since it grows with the square of the text. Then a refresh whose 300 #insert lines name a
// file of 100 MB, with the reader a run uses.
#include "exec/preparation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Lines of code with comments of their own text, one over two lines, until the text has at least that many
// characters.
QString commentedScript(int bytes) {
    QString text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("/* step %1 */ printf(\"value \" + %1)\n").arg(i);
        text += QStringLiteral("int x%1 = %1 * 2 /* twice\n   the step */\n").arg(i);
        text += QStringLiteral("mouse(100,200); msleep(50)\n");
    }
    return text;
}

void everyCopyAtOnce(QString& text) {
    for (;;) {
        const int open = text.indexOf(QStringLiteral("/*"));
        if (open < 0) return;
        const int close = text.indexOf(QStringLiteral("*/"), open + 2);
        if (close < 0) {
            text.truncate(open);
            return;
        }
        text.replace(text.mid(open, close + 2 - open), QString());
    }
}

template <class Work> double medianMilliseconds(int rounds, Work work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    std::printf("%-40s %12s %14s %8s\n", "block comments", "prepare ms", "reference ms", "ratio");
    for (int kilobytes : {64, 128, 256}) {
        const QString script = commentedScript(kilobytes * 1024);
        const double prepared = medianMilliseconds(5, [&] { PrepareInstructions(script); });
        const double reference = medianMilliseconds(1, [&] {
            QString text = script;
            everyCopyAtOnce(text);
        });
        std::printf("%-40s %12.2f %14.1f %8.0f\n", qPrintable(QStringLiteral("%1 KB script").arg(kilobytes)), prepared,
                    reference, reference / prepared);
    }
    const QString megabyte = commentedScript(1 << 20);
    const double prepared = medianMilliseconds(5, [&] { PrepareInstructions(megabyte); });
    std::printf("%-40s %12.2f %14s\n", "1 MB script (goal: well under 100 ms)", prepared, "-");

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.rvx"));
    QFile file(big);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    const QByteArray block = QByteArray("printf(1)\n").repeated(100 << 10);
    for (int i = 0; i < 100; ++i)
        if (file.write(block) != block.size()) return 1;
    file.close();
    QString refresh;
    for (int i = 0; i < 300; ++i)
        refresh += QStringLiteral("#insert %1%2\nprintf(%3)\n").arg(big, QString(i, ' ')).arg(i); // 300 directives
    const double refreshed = medianMilliseconds(3, [&] { PrepareRefreshInstructions(refresh, ReadInsertedFile); });
    std::printf("%-40s %12.2f %14s\n", "refresh: 300 #insert of a 100 MB file", refreshed, "-");
    return 0;
}
