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
    while (Xdotool({QStringLiteral("getactivewindow")}) != window && waited.elapsed() < 15000) {
        Xdotool({QStringLiteral("windowactivate"), window});
        QTest::qWait(100);
    }
    return Xdotool({QStringLiteral("getactivewindow")}) == window;
}
