// The code page of script files and CSV tables: UTF-8 where a file says so (a byte order mark) or shows it
// (bytes of 0x80 and above, valid UTF-8 as a whole), else the local code page, with Linux's UTF-8 and GBK as
// they were; written in the code page they came in unless it would lose a character.
#include "runtime/scriptfiles.h"
#include "runtime/textfilecodec.h"
#include "support/scriptharness.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

QTextCodec* codec(const char* name) {
    return QTextCodec::codecForName(name);
}

QByteArray gbk(const QString& text) {
    return codec("GBK")->fromUnicode(text);
}

const QByteArray kMark(kUtf8ByteOrderMark);

} // namespace

class TextFileCodec : public QObject {
    Q_OBJECT

private slots:
    void readsAFile_data() {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("readWith");
        QTest::addColumn<QString>("text");
        const QByteArray utf8Chinese = QStringLiteral("printf(\"参数\")").toUtf8();
        // A local code page that is not UTF-8: Windows' ANSI code pages.
        QTest::newRow("936: UTF-8, as editors save it")
            << QByteArray("GBK") << utf8Chinese << QByteArray("UTF-8") << QStringLiteral("printf(\"参数\")");
        QTest::newRow("936: GBK, not valid UTF-8")
            << QByteArray("GBK") << gbk("printf(\"中文\")") << QByteArray("GBK") << QStringLiteral("printf(\"中文\")");
        // "鍙傛暟" in GBK is byte for byte the UTF-8 of "参数": a GBK text that rare reads as UTF-8.
        QTest::newRow("936: GBK that is valid UTF-8")
            << QByteArray("GBK") << gbk("鍙傛暟") << QByteArray("UTF-8") << QStringLiteral("参数");
        QTest::newRow("936: ASCII") << QByteArray("GBK") << QByteArray("printf(1)") << QByteArray("GBK")
                                    << QStringLiteral("printf(1)");
        QTest::newRow("936: a byte order mark before ASCII")
            << QByteArray("GBK") << kMark + "printf(1)" << QByteArray("UTF-8") << QStringLiteral("printf(1)");
        QTest::newRow("936: a byte order mark alone") << QByteArray("GBK") << kMark << QByteArray("UTF-8") << QString();
        QTest::newRow("936: a byte order mark before what is not UTF-8")
            << QByteArray("GBK") << kMark + "a\xff" << QByteArray("UTF-8") << QStringLiteral("a\uFFFD");
        QTest::newRow("936: UTF-8 cut inside its last character")
            << QByteArray("GBK") << utf8Chinese.left(utf8Chinese.size() - 4) << QByteArray("UTF-8")
            << QStringLiteral("printf(\"参");
        QTest::newRow("1252: cp1252") << QByteArray("windows-1252") << QByteArray("caf\xe9 cr\xe8me")
                                      << QByteArray("windows-1252") << QStringLiteral("café crème");
        QTest::newRow("1252: cp1252 ending in a byte of 0x80 and above")
            << QByteArray("windows-1252") << QByteArray("caf\xe9") << QByteArray("windows-1252")
            << QStringLiteral("café");
        QTest::newRow("1252: UTF-8") << QByteArray("windows-1252") << QByteArray("caf\xc3\xa9") << QByteArray("UTF-8")
                                     << QStringLiteral("café");
        // A UTF-8 local code page (Linux): UTF-8, else GBK.
        QTest::newRow("UTF-8: UTF-8") << QByteArray("UTF-8") << utf8Chinese << QByteArray("UTF-8")
                                      << QStringLiteral("printf(\"参数\")");
        QTest::newRow("UTF-8: GBK") << QByteArray("UTF-8") << gbk("printf(\"中文\")") << QByteArray("GBK")
                                    << QStringLiteral("printf(\"中文\")");
        QTest::newRow("UTF-8: a byte order mark")
            << QByteArray("UTF-8") << kMark + utf8Chinese << QByteArray("UTF-8") << QStringLiteral("printf(\"参数\")");
    }

    void readsAFile() {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, readWith);
        QFETCH(QString, text);
        QTextCodec* read = nullptr;
        QCOMPARE(FromTextFile(bytes, read, codec(local)), text);
        QCOMPARE(read, codec(readWith));
        QCOMPARE(TextFileCodecOf(bytes, codec(local)), codec(readWith));
    }

    void writesEveryCharacter_data() {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("writtenWith");
        QTest::newRow("GBK holds Chinese") << QByteArray("GBK") << QStringLiteral("中文") << QByteArray("GBK");
        QTest::newRow("GBK lacks an emoji") << QByteArray("GBK") << QStringLiteral("中文😀") << QByteArray("UTF-8");
        QTest::newRow("cp1252 holds é") << QByteArray("windows-1252") << QStringLiteral("café")
                                        << QByteArray("windows-1252");
        QTest::newRow("cp1252 lacks Chinese")
            << QByteArray("windows-1252") << QStringLiteral("café 中") << QByteArray("UTF-8");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QStringLiteral("中文😀") << QByteArray("UTF-8");
    }

    void writesEveryCharacter() {
        QFETCH(QByteArray, codec);
        QFETCH(QString, text);
        QFETCH(QByteArray, writtenWith);
        QCOMPARE(TextFileCodecFor(text, ::codec(codec)), ::codec(writtenWith));
    }

    // The editor's save: the code page asked for unless it loses a character; a UTF-8 file keeps its mark.
    void writesAScriptFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("s.rvx");
        QTextCodec* written = nullptr;
        QVERIFY(WriteScriptFile(path, QStringLiteral("printf(\"中文\")\n"), codec("GBK"), &written));
        QCOMPARE(ReadFile(path), gbk("printf(\"中文\")"));
        QCOMPARE(written, codec("GBK"));

        QVERIFY(WriteScriptFile(path, QStringLiteral("printf(\"中文😀\")\nprintf(1)"), codec("GBK"), &written));
        QCOMPARE(ReadFile(path), QStringLiteral("printf(\"中文😀\")\r\nprintf(1)").toUtf8());
        QCOMPARE(written, codec("UTF-8"));

        WriteFile(dir.path(), "s.rvx", kMark + "printf(1)");
        QVERIFY(WriteScriptFile(path, QStringLiteral("printf(\"参数\")"), codec("UTF-8")));
        QCOMPARE(ReadFile(path), kMark + QStringLiteral("printf(\"参数\")").toUtf8());
    }
};

QTEST_GUILESS_MAIN(TextFileCodec)
#include "tst_textfilecodec.moc"
