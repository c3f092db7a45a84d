// Runs that allocate without end: texts doubled, replacements that grow, lists that grow, files too large
// to be a text. Each ends with the out-of-memory line error long before the memory runs short.
#include "runtime/valuelimits.h"
#include "support/scriptharness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class ValueLimits : public QObject {
    Q_OBJECT
private slots:
    void growthEndsEarly_data();
    void growthEndsEarly();
    void textsUpToTheLimitStillWork();

private:
    QTemporaryDir dir_;
};

void ValueLimits::growthEndsEarly_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("text doubled") << "string s = \"ab\"\nloop(60)\n{\ns = s + s\n}"
                                  << "第4行有误：s = s + s 内存不足";
    QTest::newRow("replacement that grows")
        << "string s = \"aaaaaaaaaaaaaaaa\"\nloop(40)\n{\ns = strreplace(s, \"a\", \"aaaa\")\n}"
        << "第4行有误：s = strreplace(s, \"a\", \"aaaa\") 内存不足";
    QTest::newRow("regular replacement that grows")
        << "string s = \"abcdefgh\"\nstring w = s + s + s + s + s + s + s + s\nloop(40)\n{\n"
           "s = strreplace(s, \"[a-h]\", w, \"reg\")\n}"
        << "第5行有误：s = strreplace(s, \"[a-h]\", w, \"reg\") 内存不足";
    QTest::newRow("enciphered again and again")
        << "string s = \"0123456789abcdef\"\nloop(40)\n{\ns = encode(s, \"\")\n}"
        << "第4行有误：s = encode(s, \"\") 内存不足";
    // Long distinct texts: the list's characters add up long before its count of entries does.
    QTest::newRow("list of long texts")
        << "string s = \"0123456789abcdef\"\nloop(14)\n{\ns = s + s\n}\nstrlist l = NULL\nint i = 0\n"
           "loop(100000)\n{\ni++\nstrlistappend(l, s + i)\n}"
        << "第11行有误：strlistappend(l, s + i) 内存不足";
}

void ValueLimits::growthEndsEarly() {
    QFETCH(QString, script);
    QFETCH(QString, error);
    const qint64 before = ResidentMegabytes();
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    QCOMPARE(PlainErrors(result), QStringList{error});
    // The limits allow a few texts of 256 MiB at once; without them these runs take all the memory there is.
    const qint64 grown = ResidentMegabytes() - before;
    QVERIFY2(grown < 2500, qPrintable(QStringLiteral("resident memory grew by %1 MB").arg(grown)));
}

// Files as large as a text may be are read; larger ones are refused before they are read whole.
void ValueLimits::textsUpToTheLimitStillWork() {
    QVERIFY(dir_.isValid());
    const QString big = dir_.filePath(QStringLiteral("big.txt"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(kMaxTextChars + 1)); // sparse: zero bytes end the text, so it reads empty
    file.close();
    const QString fits = WriteRepeatedFile(dir_.path(), QStringLiteral("fits.txt"), "abcd", qint64(1) << 20);
    ScriptHarness harness;
    ScriptResult result =
        harness.run(QStringLiteral("string t = fileread(\"%1\")\nint n = strlen(t)\nprintf(n)").arg(fits));
    QCOMPARE(PlainErrors(result), QStringList());
    QCOMPARE(result.printed, QStringList{QString::number(1 << 20)});
    result = harness.run(QStringLiteral("string t = fileread(\"%1\")").arg(big));
    QCOMPARE(PlainErrors(result),
             QStringList{QStringLiteral("第1行有误：string t = fileread(\"%1\") 内存不足").arg(big)});
    result = harness.run(QStringLiteral("csvsearch(\"%1\", 1, \"x\")").arg(big));
    QCOMPARE(PlainErrors(result),
             QStringList{QStringLiteral("第1行有误：csvsearch(\"%1\", 1, \"x\") 内存不足").arg(big)});
}

QTEST_GUILESS_MAIN(ValueLimits)
#include "tst_valuelimits.moc"
