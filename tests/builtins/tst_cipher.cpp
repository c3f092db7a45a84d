// encode and decode against the openssl command on the same zero-padded bytes, the process-wide key buffer
// that every key overlays, the default key and its setting, and fromutf8.
#include "runtime/localcodec.h"
#include "support/scriptharness.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

const QByteArray kBuiltInKey = "Rendavoxil default cipher key 32";

// openssl enc -aes-256-cbc -nopad with a zero initialisation vector, as lowercase hexadecimal.
QString opensslHex(const QByteArray& bytes, const QByteArray& key, bool decipher = false) {
    QProcess openssl;
    QStringList arguments{"enc", "-aes-256-cbc", "-nopad", "-K", key.toHex(), "-iv", QString(32, '0')};
    if (decipher) arguments << "-d";
    openssl.start("openssl", arguments);
    openssl.write(bytes);
    openssl.closeWriteChannel();
    openssl.waitForFinished(10000);
    return QString::fromLatin1(openssl.readAllStandardOutput().toHex());
}

// The bytes zero-padded to whole 16-byte blocks; an empty text is one block.
QByteArray padded(QByteArray bytes) {
    const int blocks = bytes.isEmpty() ? 1 : (bytes.size() + 15) / 16;
    bytes.append(QByteArray(blocks * 16 - bytes.size(), '\0'));
    return bytes;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The value of one string expression, printed in a run of its own (the key buffer lives on between runs).
QString value(const QString& expression, QStringList* errors = nullptr) {
    ScriptHarness harness;
    const ScriptResult result = harness.run(QStringLiteral("printf(%1)").arg(expression));
    if (errors) *errors = result.errors;
    return result.printed.value(0);
}

ConsoleResult runInHome(const QString& home, const QByteArray& script, const QString& codePage = QString()) {
    const QString path = WriteFile(home, QStringLiteral("cipher.rvx"), script);
    ProgramOptions options;
    options.arguments = QStringList{QStringLiteral("--console"), path};
    options.environment.insert(QStringLiteral("RENDAVOXIL_HOME"), home);
    if (!codePage.isEmpty()) options.environment.insert(QStringLiteral("RENDAVOXIL_CODEPAGE"), codePage);
    return RunProgram(options, 30000);
}

} // namespace

class Cipher : public QObject {
    Q_OBJECT
private slots:
    void encodeMatchesOpenssl_data();
    void encodeMatchesOpenssl();
    void keyBufferKeepsWhatShortKeysDoNotReach();
    void decodeOfOddAndForeignDigits();
    void argumentCounts();
    void defaultKeyAndItsSetting();
    void localBytesAreGbkWhereThatIsTheCodePage();
};

void Cipher::encodeMatchesOpenssl_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("16 bytes") << "abcdefghijklmnop";
    QTest::newRow("17 bytes") << "abcdefghijklmnopq";
    QTest::newRow("Chinese") << "你好，世界";
    QTest::newRow("long") << QString(100, 'x') + "结束";
}

// Under a full 32-byte key, encode gives what openssl gives for the zero-padded local bytes, and decode
// gives the text back.
void Cipher::encodeMatchesOpenssl() {
    QFETCH(QString, text);
    const QByteArray key = "0123456789abcdefghijklmnopqrstuv";
    const QString hex = value(QStringLiteral("encode(%1,%2)").arg(quoted(text), quoted(key)));
    QCOMPARE(hex, opensslHex(padded(ToLocal8Bit(text)), key));
    QCOMPARE(hex.size(), padded(ToLocal8Bit(text)).size() * 2);
    QCOMPARE(value(QStringLiteral("decode(%1,%2)").arg(quoted(hex), quoted(key))), text);
}

void Cipher::keyBufferKeepsWhatShortKeysDoNotReach() {
    const QByteArray first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    QCOMPARE(value(QStringLiteral("encode(\"a\",%1)").arg(quoted(first))), opensslHex(padded("a"), first));
    // A one-byte key replaces the first byte only, also in a later run.
    QCOMPARE(value("encode(\"a\",\"z\")"), opensslHex(padded("a"), "z" + first.mid(1)));
    // An empty key changes nothing.
    QCOMPARE(value("encode(\"b\",\"\")"), opensslHex(padded("b"), "z" + first.mid(1)));
    // A key of 1000 bytes: its first 32.
    QString thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += QChar('a' + i % 26);
    QCOMPARE(value(QStringLiteral("encode(\"c\",%1)").arg(quoted(thousand))),
             opensslHex(padded("c"), thousand.left(32).toLatin1()));
    // A Chinese key: its local bytes (three per character here), cut at 32 bytes.
    const QString chinese = QString(11, QChar(0x5bc6)); // 33 bytes
    QCOMPARE(value(QStringLiteral("encode(\"d\",%1)").arg(quoted(chinese))),
             opensslHex(padded("d"), ToLocal8Bit(chinese).left(32)));
}

void Cipher::decodeOfOddAndForeignDigits() {
    const QByteArray key = "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk";
    const QString sixteen = value(QStringLiteral("encode(\"abcdefghijklmnop\",%1)").arg(quoted(key)));
    // A trailing odd digit is ignored; upper-case digits read like lower-case ones.
    QCOMPARE(value(QStringLiteral("decode(%1,%2)").arg(quoted(sixteen + "7"), quoted(key))),
             QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(value(QStringLiteral("decode(%1,%2)").arg(quoted(sixteen.toUpper()), quoted(key))),
             QStringLiteral("abcdefghijklmnop"));
    // The bytes of an incomplete last block stay as they are.
    QCOMPARE(value(QStringLiteral("decode(%1,%2)").arg(quoted(sixteen + "41424344"), quoted(key))),
             QStringLiteral("abcdefghijklmnopABCD"));
    QCOMPARE(value(QStringLiteral("decode(\"414243\",%1)").arg(quoted(key))), QStringLiteral("ABC"));
    // A character that is no hexadecimal digit counts as 0: "zz..." deciphers the zero block.
    const QByteArray zeroBlockPlain = QByteArray::fromHex(opensslHex(QByteArray(16, '\0'), key, true).toLatin1());
    const int zero = zeroBlockPlain.indexOf('\0');
    QCOMPARE(value(QStringLiteral("decode(%1,%2)").arg(quoted(QString(32, 'z')), quoted(key))),
             FromLocal8Bit(zero < 0 ? zeroBlockPlain : zeroBlockPlain.left(zero)));
    QCOMPARE(value(QStringLiteral("decode(\"\",%1)").arg(quoted(key))), QString());
}

void Cipher::argumentCounts() {
    const QByteArray key = "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm";
    value(QStringLiteral("encode(\"x\",%1)").arg(quoted(key)));
    // A wrong count is reported and encode still gives one enciphered zero block under the unchanged buffer.
    QStringList errors;
    QCOMPARE(value("encode(\"x\")", &errors), opensslHex(QByteArray(16, '\0'), key));
    QCOMPARE(errors, QStringList{"第1行有误：encode(\"x\") encode需2个参数"});
    QCOMPARE(value("decode(\"00\",\"k\",\"z\")", &errors), QString());
    QCOMPARE(errors, QStringList{"第1行有误：decode(\"00\",\"k\",\"z\") decode需2个参数"});
    // An argument that fails leaves the key buffer as it was.
    value("encode(\"x\",nosuchname)", &errors);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(value("encode(\"\",\"\")"), opensslHex(QByteArray(16, '\0'), key));
}

// A fresh program starts from the built-in key, or from the "cipherKey" setting laid over it.
void Cipher::defaultKeyAndItsSetting() {
    QTemporaryDir plain;
    ConsoleResult result = runInHome(plain.path(), "printf(encode(\"\",\"\"))\nprintf(encode(\"hi\",\"\"))\n");
    QCOMPARE(result.err, QString());
    QCOMPARE(result.out, opensslHex(padded(""), kBuiltInKey) + "\n" + opensslHex(padded("hi"), kBuiltInKey) + "\n");

    QTemporaryDir configured;
    const QByteArray ownKey = "my own key, 32 bytes long ......";
    WriteFile(configured.path(), QStringLiteral("Rendavoxil.rvs"), "autoRun=n\r\ncipherKey=" + ownKey + "\r\n");
    result = runInHome(configured.path(), "printf(encode(\"\",\"\"))\nprintf(encode(\"x\",\"Q\"))\n");
    QCOMPARE(result.out, opensslHex(padded(""), ownKey) + "\n" + opensslHex(padded("x"), "Q" + ownKey.mid(1)) + "\n");

    QTemporaryDir shortSetting;
    WriteFile(shortSetting.path(), QStringLiteral("Rendavoxil.rvs"), "cipherKey=short\r\n");
    result = runInHome(shortSetting.path(), "printf(encode(\"\",\"\"))\n");
    QCOMPARE(result.out, opensslHex(padded(""), "short" + kBuiltInKey.mid(5)) + "\n");
}

// Where the local code page is GBK, texts and keys are enciphered as GBK bytes (two per Chinese
// character), and fromutf8 reads those bytes as UTF-8.
void Cipher::localBytesAreGbkWhereThatIsTheCodePage() {
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QVERIFY(gbk);
    const QByteArray key = "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk";
    QTemporaryDir home;
    const QString script = QStringLiteral("string e = encode(\"中文\",\"%1\")\nprintf(e)\nprintf(decode(e,\"%1\"))\n"
                                          "int n = strlen(fromutf8(\"中\"))\nprintf(n)\n")
                               .arg(QString::fromLatin1(key));
    const ConsoleResult result = runInHome(home.path(), gbk->fromUnicode(script), QStringLiteral("GBK"));
    QCOMPARE(result.err, QString());
    const QStringList lines = result.out.split('\n');
    QCOMPARE(lines.value(0), opensslHex(padded(gbk->fromUnicode(QStringLiteral("中文"))), key));
    QCOMPARE(lines.value(1), QString::fromUtf8(gbk->fromUnicode(QStringLiteral("中文"))));
    QCOMPARE(lines.value(2), QStringLiteral("2")); // D6 D0 is no UTF-8: a replacement character each
}

QTEST_GUILESS_MAIN(Cipher)
#include "tst_cipher.moc"
