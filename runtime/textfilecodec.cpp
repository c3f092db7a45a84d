#include "textfilecodec.h"

#include <QTextCodec>
#include <algorithm>

namespace {

constexpr int kUtf8Mib = 106;
constexpr int kMarkSize = sizeof kUtf8ByteOrderMark - 1;

QTextCodec* utf8() {
    static QTextCodec* const codec = QTextCodec::codecForMib(kUtf8Mib);
    return codec;
}

// Decoded with a state, a character cut off at the end is left over in it rather than counted as invalid.
QString fromUtf8(const QByteArray& bytes, int from, bool* valid = nullptr) {
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = utf8()->toUnicode(bytes.constData() + from, bytes.size() - from, &state);
    if (valid) *valid = state.invalidChars == 0;
    return text;
}

// Valid UTF-8, a character cut off at the end aside; wide learns whether a whole character of more than one
// byte is in it, so that a single byte of 0x80 and above at the end (a cp1252 "é") is no proof of UTF-8.
bool isUtf8(const QByteArray& bytes, bool* wide = nullptr) {
    bool valid = false;
    const QString text = fromUtf8(bytes, 0, &valid);
    if (wide) *wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
    return valid;
}

} // namespace

QTextCodec* TextFileCodecOf(const QByteArray& bytes, QTextCodec* local) {
    if (local->mibEnum() != kUtf8Mib) {
        bool wide = false;
        return bytes.startsWith(kUtf8ByteOrderMark) || (isUtf8(bytes, &wide) && wide) ? utf8() : local;
    }
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    return isUtf8(bytes) || !gbk ? local : gbk;
}

QString FromTextFile(const QByteArray& bytes, QTextCodec*& readWith, QTextCodec* local) {
    readWith = TextFileCodecOf(bytes, local);
    if (readWith->mibEnum() != kUtf8Mib) return readWith->toUnicode(bytes);
    return fromUtf8(bytes, bytes.startsWith(kUtf8ByteOrderMark) ? kMarkSize : 0);
}

QTextCodec* TextFileCodecFor(const QString& text, QTextCodec* codec) {
    // A code page converted through the system's tables may not count what it cannot encode: the text must
    // also come back as it was.
    if (codec->canEncode(text) && codec->toUnicode(codec->fromUnicode(text)) == text) return codec;
    return utf8();
}
