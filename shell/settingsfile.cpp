#include "settingsfile.h"

#include "runtime/localcodec.h"

#include <QFile>
#include <QSaveFile>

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

    QByteArray result;
    const int at = text.indexOf(keyEquals);
    if (at >= 0) {
        const int lineEnd = text.indexOf("\r\n", at);
        result = text.left(at) + line;
        if (lineEnd >= 0) result += text.mid(lineEnd + 2);
    } else {
        result = text;
        if (!result.isEmpty() && !result.endsWith('\n')) result += "\r\n";
        result += line;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return -1;
    file.write(result);
    return file.commit() ? 0 : -1;
}
