#include "windowsearch.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

QStringList SearchWindows(const QStringList& criteria) {
    QStringList found;
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + criteria);
        search.waitForFinished(10000);
        found = QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // xdotool also exits with 1 when nothing matches; only its X error report means the answer is incomplete.
        if (!search.readAllStandardError().contains("X Error")) break;
    }
    return found;
}

QString Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool FocusWindow(const QString& window) {
    QElapsedTimer waited;
    waited.start();
    for (int round = 1; Xdotool({QStringLiteral("getactivewindow")}) != window && waited.elapsed() < 15000; ++round) {
        Xdotool({QStringLiteral("windowactivate"), window});
        // Now and then the input focus is also given directly, which the window manager follows, for a window
        // whose activations it keeps dropping.
        if (round % 10 == 0) {
            Xdotool({QStringLiteral("windowraise"), window});
            Xdotool({QStringLiteral("windowfocus"), window});
        }
        QTest::qWait(100);
    }
    const QString active = Xdotool({QStringLiteral("getactivewindow")});
    if (active == window) return true;
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    info.waitForFinished(10000);
    qWarning("window %s did not get the focus within 15 s (the active window: %s)\n%s", qPrintable(window),
             qPrintable(active), info.readAllStandardOutput().constData());
    return false;
}
