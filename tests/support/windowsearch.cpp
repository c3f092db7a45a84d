#include "windowsearch.h"

#include <QProcess>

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
