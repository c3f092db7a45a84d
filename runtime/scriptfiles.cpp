/*
 * Moves script text between files and QString. Both directions convert the script path to the
 * platform's form first and report the codec they used, so a caller can hand the one from reading
 * back to writing. On failure neither touches the caller's codec pointer.
 */
#include "scriptfiles.h"

#include "runtime/filereplacement.h"
#include "runtime/localcodec.h"
#include "runtime/scriptpaths.h"
#include "runtime/textfilecodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

bool ReadScriptFile(const QString& path, QString& text, int maxBytes, QTextCodec** readWith) {
    text.clear();
    const QString local = ToPlatformPath(path);
    if (!QFileInfo(local).isFile()) return false;
    QFile file(local);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    // Cut before decoding, so bytes after the zero cannot influence which codec is chosen.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    QTextCodec* codec = nullptr;
    text = FromTextFile(bytes, codec);
    if (readWith) *readWith = codec;
    return true;
}

bool WriteScriptFile(const QString& path, const QString& text, QTextCodec* codec, QTextCodec** writtenWith) {
    if (path.isEmpty()) return false;
    QString stored = text.trimmed();
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The codec may change here, so the mark test and writtenWith below go by the result, not by
    // the argument.
    codec = TextFileCodecFor(stored, codec ? codec : LocalCodec());
    QByteArray bytes = codec->fromUnicode(stored);
    const QString local = ToPlatformPath(path);
    // The inner block closes the old file before the replacement, which Windows can refuse while a
    // handle is open.
    if (codec->mibEnum() == 106) { // UTF-8
        QFile old(local);
        if (QFileInfo(old).isFile() && old.open(QIODevice::ReadOnly) && old.read(3) == kUtf8ByteOrderMark)
            bytes.prepend(kUtf8ByteOrderMark);
    }
    if (!ReplaceFileContent(local, bytes)) return false;
    if (writtenWith) *writtenWith = codec;
    return true;
}
