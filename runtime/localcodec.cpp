#include "localcodec.h"

#include "platform/systemcodepage.h"

#include <QTextCodec>

namespace {

constexpr int kUtf8Mib = 106;

// The codec of the system's ANSI code page: Qt's own codec of that Windows code page (GBK for 936, the
// windows-125x ones), else Qt's converter through the system's own tables.
QTextCodec* codecOfCodePage(unsigned page) {
    if (page == 65001) return QTextCodec::codecForMib(kUtf8Mib);
    if (QTextCodec* codec = QTextCodec::codecForName("windows-" + QByteArray::number(page))) return codec;
    return QTextCodec::codecForLocale();
}

QTextCodec* codecFromEnvironment() {
    const QByteArray name = qgetenv("RENDAVOXIL_CODEPAGE");
    if (!name.isEmpty())
        if (QTextCodec* codec = QTextCodec::codecForName(name)) return codec;
    const unsigned page = platform::systemCodePage();
    return page == 0 ? QTextCodec::codecForMib(kUtf8Mib) : codecOfCodePage(page);
}

// Length of a UTF-8 sequence cut off at the end of the bytes (0 when the bytes end on a whole character).
int cutTailLength(const QByteArray& bytes) {
    const int n = bytes.size();
    for (int back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) != 0x80) {
            const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return need > back ? back : 0;
        }
    }
    return 0;
}

bool isValidIn(QTextCodec* codec, const QByteArray& bytes, QString& decoded) {
    QTextCodec::ConverterState state;
    decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

QTextCodec* LocalCodec() {
    static QTextCodec* const codec = codecFromEnvironment();
    return codec;
}

QString FromLocal8Bit(const QByteArray& bytes) {
    QTextCodec* readWith = nullptr;
    return FromLocal8Bit(bytes, readWith);
}

QString FromLocal8Bit(const QByteArray& bytes, QTextCodec*& readWith) {
    QTextCodec* codec = LocalCodec();
    readWith = codec;
    if (codec->mibEnum() != kUtf8Mib) return codec->toUnicode(bytes);
    QString decoded;
    if (isValidIn(codec, bytes, decoded)) return decoded;
    // Text cut at a byte limit may end inside a character: that alone does not make it GBK.
    const int tail = cutTailLength(bytes);
    if (tail > 0 && isValidIn(codec, bytes.left(bytes.size() - tail), decoded)) return decoded;
    static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
    if (!gbk) return decoded;
    readWith = gbk;
    return gbk->toUnicode(bytes);
}

QString LocalCodecProblem() {
    const QByteArray name = qgetenv("RENDAVOXIL_CODEPAGE");
    if (name.isEmpty()) return QString();
    QTextCodec* codec = QTextCodec::codecForName(name);
    if (!codec) return QStringLiteral("RENDAVOXIL_CODEPAGE=%1: 没有这个代码页").arg(QString::fromLatin1(name));
    // Scripts, settings and messages are ASCII at heart: a code page must leave those bytes as they are.
    const QByteArray ascii = "printf(\"a=1\");\r\n";
    if (codec->fromUnicode(QString::fromLatin1(ascii)) != ascii)
        return QStringLiteral("RENDAVOXIL_CODEPAGE=%1: 不能用作本地代码页 (不兼容 ASCII，如 UTF-16、UTF-32)")
            .arg(QString::fromLatin1(name));
    return QString();
}

QByteArray ToLocal8Bit(const QString& text) {
    return LocalCodec()->fromUnicode(text);
}
