#include "settingsfile.h"

#include "runtime/filereplacement.h"
#include "runtime/localcodec.h"

#include <QDir>
#include <QFile>

namespace {

// The first CR or LF at or after from, -1 when none follows.
int lineEndAfter(const QByteArray& text, int from) {
    for (int i = from; i < text.size(); ++i)
        if (text.at(i) == '\r' || text.at(i) == '\n') return i;
    return -1;
}

} // namespace

int writeSetting(const QString& path, const QString& key, const QString& value) {
    QByteArray text;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) return -1;
        text = existing.readAll();
        existing.close();
    }
    // A value never holds a line end: it would end its own line and start a forged one.
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray keyEquals = ToLocal8Bit(key) + '=';
    const QByteArray line = keyEquals + ToLocal8Bit(oneLine) + "\r\n";

    // Only the key's own line changes; every other line stays byte for byte, whatever ends it.
    QByteArray result;
    const int at = text.indexOf(keyEquals);
    if (at >= 0) {
        result = text.left(at) + line;
        const int lineEnd = lineEndAfter(text, at);
        if (lineEnd >= 0) {
            const bool crLf = text.at(lineEnd) == '\r' && lineEnd + 1 < text.size() && text.at(lineEnd + 1) == '\n';
            result += text.mid(lineEnd + (crLf ? 2 : 1));
        }
    } else {
        result = text;
        if (!result.isEmpty() && !result.endsWith('\n') && !result.endsWith('\r')) result += "\r\n";
        result += line;
    }

    // The settings may hold the cipher key: a file made here is its owner's alone; an existing one keeps its mode.
    return ReplaceFileContent(path, result, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ? 0 : -1;
}

QString SettingsNotSavedText(const QString& path) {
    return QStringLiteral("设置未保存：无法写入 %1").arg(QDir::toNativeSeparators(path));
}
