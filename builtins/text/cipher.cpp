#include "cipher.h"

#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "platform/blockcipher.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/settingsreading.h"
#include "runtime/startupvalues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

const char* const kCipherKeySetting = "cipherKey";

namespace {

constexpr int kKeyBytes = platform::kCipherKeyBytes;
constexpr int kBlockBytes = platform::kCipherBlockBytes;
using Key = std::array<unsigned char, kKeyBytes>;

// The default key of this build; the settings file may replace it.
constexpr char kBuiltInKey[] = "Rendavoxil default cipher key 32";
static_assert(sizeof(kBuiltInKey) == kKeyBytes + 1, "the built-in key is 32 bytes");

// Writes the first (at most 32) bytes of key over the start of buffer; the rest keeps what it held.
void overlay(Key& buffer, const QByteArray& key) {
    std::memcpy(buffer.data(), key.constData(), static_cast<size_t>(std::min(key.size(), kKeyBytes)));
}

// The process-wide key buffer. It starts as the default key (the settings value laid over the built-in one,
// by the rule of a key argument), takes every call's key over its start, and is never restored: bytes that
// a short key does not reach keep what an earlier, longer key left there.
class KeyBuffer {
public:
    static KeyBuffer& instance() {
        static KeyBuffer buffer;
        return buffer;
    }
    // Lays key over the buffer and gives the 32 bytes now in force.
    Key take(const QByteArray& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        overlay(bytes_, key);
        return bytes_;
    }

private:
    KeyBuffer() {
        std::memcpy(bytes_.data(), kBuiltInKey, kKeyBytes);
        const QString settings = ReadSettingsText(startupValues().settingsFilePath);
        overlay(bytes_, ToLocal8Bit(readSetting(settings, QLatin1String(kCipherKeySetting))));
    }
    std::mutex mutex_;
    Key bytes_{};
};

// Wipes its key when it goes, so that no copy of a key stays behind in freed memory.
struct KeyInUse {
    explicit KeyInUse(const Key& key) : bytes(key) {}
    ~KeyInUse() { platform::wipeSecret(bytes.data(), bytes.size()); }
    Key bytes;
};

bool runCbc(bool encipher, const Key& key, const unsigned char* in, unsigned char* out, int length) {
    return platform::runAes256Cbc(encipher, key.data(), in, out, length);
}

QByteArray untilZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

// A hexadecimal digit's value; any other character counts as 0.
int nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// What the cipher keeps per thread is freed with the run, not at the thread's own end, which may come after the
// program has already checked for leaks on its way out.
struct CipherThreadState : RunExtension {
    void endRun(RunContext&) override { platform::releaseCipherThreadState(); }
};

QString cipherFailed(RunContext& context, const QString& term) {
    context.ReportLineError(term + QStringLiteral(" 加密库出错"));
    return QString();
}

QString EncodeValue(RunContext& context, const QString& term, const QString& arguments) {
    context.extension<CipherThreadState>();
    const QStringList& args = SplitArguments(context, arguments);
    QString text;
    QString key;
    if (args.size() != 2) {
        // Reported, then computed from two empty arguments: one enciphered zero block under the buffer as it is.
        context.ReportLineError(term + QStringLiteral(" encode需2个参数"));
    } else {
        const ArgumentCheck check(context);
        text = EvalStringExpression(context, args[0]);
        key = EvalStringExpression(context, args[1]);
        if (check.failed()) return QString(); // the key buffer outlives the run: it stays as it was
    }
    const QByteArray plain = untilZero(ToLocal8Bit(text));
    const int blocks = (plain.size() - 1) / kBlockBytes + 1; // an empty text is one block too
    QByteArray padded(blocks * kBlockBytes, '\0');
    std::memcpy(padded.data(), plain.constData(), static_cast<size_t>(plain.size()));
    QByteArray sealed(padded.size(), '\0');
    const KeyInUse inUse(KeyBuffer::instance().take(ToLocal8Bit(key)));
    if (!runCbc(true, inUse.bytes, reinterpret_cast<const unsigned char*>(padded.constData()),
                reinterpret_cast<unsigned char*>(sealed.data()), sealed.size()))
        return cipherFailed(context, term);
    return QString::fromLatin1(sealed.toHex());
}

QString DecodeValue(RunContext& context, const QString& term, const QString& arguments) {
    context.extension<CipherThreadState>();
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() != 2) {
        context.ReportLineError(term + QStringLiteral(" decode需2个参数"));
        return QString();
    }
    const ArgumentCheck check(context);
    const QByteArray digits = ToLocal8Bit(EvalStringExpression(context, args[0]));
    const QString key = EvalStringExpression(context, args[1]);
    if (check.failed()) return QString();
    // Digit pairs; a trailing odd digit is ignored.
    QByteArray sealed(digits.size() / 2, '\0');
    for (int i = 0; i < sealed.size(); ++i)
        sealed[i] = static_cast<char>(nibble(digits[2 * i]) << 4 | nibble(digits[2 * i + 1]));
    // Whole blocks are deciphered; the bytes of an incomplete last block stay as they are.
    QByteArray plain = sealed;
    const int whole = sealed.size() / kBlockBytes * kBlockBytes;
    const KeyInUse inUse(KeyBuffer::instance().take(ToLocal8Bit(key)));
    if (!runCbc(false, inUse.bytes, reinterpret_cast<const unsigned char*>(sealed.constData()),
                reinterpret_cast<unsigned char*>(plain.data()), whole))
        return cipherFailed(context, term);
    return FromLocal8Bit(untilZero(plain));
}

// Undoes the reading of UTF-8 bytes as local 8-bit text.
QString FromUtf8Value(RunContext& context, const QString&, const QString& arguments) {
    return QString::fromUtf8(ToLocal8Bit(EvalStringExpression(context, arguments)));
}

} // namespace

// clang-format off
constexpr ValueFunctionForm kEncodeFunction = ValueFunctionForm("encode", R"(^encode\((.*)\)$)", "encode(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 12, "encode")
    .asText(EncodeValue);
constexpr ValueFunctionForm kDecodeFunction = ValueFunctionForm("decode", R"(^decode\((.*)\)$)", "decode(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 14, "decode")
    .asText(DecodeValue);
constexpr ValueFunctionForm kFromUtf8Function = ValueFunctionForm("fromutf8", R"(^fromutf8\((.+)\)$)", "fromutf8(")
    .inFamilies(StringCallFamily).servesIn(InText).colour(HighlightRun::TextFunction, 17, "fromutf8")
    .asText(FromUtf8Value);
// clang-format on
