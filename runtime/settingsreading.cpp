/*
 * Loads the settings file and looks up single keys in its text by plain search. The text is
 * decoded once by the caller's ReadSettingsText and then passed to each lookup, which keeps no
 * state between calls.
 */
#include "settingsreading.h"

#include "runtime/localcodec.h"

#include <QFile>
#include <QRegularExpression>

namespace {

bool isBlankOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Line breaks stay, unlike with QString::trimmed: readSetting needs the one after the last value
// to find where that value ends.
QString trimBlanksAndTabs(const QString& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && isBlankOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString ReadSettingsText(const QString& path) {
    if (path.isEmpty()) return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return FromLocal8Bit(file.readAll());
}

bool hasSetting(const QString& text, const QString& key) {
    return text.contains(key + QLatin1Char('='));
}

QString readSetting(const QString& text, const QString& key) {
    const QString copy = trimBlanksAndTabs(text);
    const int at = copy.indexOf(key + QLatin1Char('='));
    if (at < 0) return QString();
    // For key "b" in "a=1\r\nb= 2 \n" the match is at 5, the value starts at 7 and the line ends
    // at 10, so " 2 " is trimmed to "2".
    const int valueStart = at + key.size() + 1;
    // Files written on Linux or old Macs end their lines in LF or CR alone.
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    const int lineEnd = copy.indexOf(lineBreak, valueStart);
    if (lineEnd < 0) return QString();
    return trimBlanksAndTabs(copy.mid(valueStart, lineEnd - valueStart));
}
