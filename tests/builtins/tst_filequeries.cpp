// The file queries on real files in a temporary folder: fileread's decoding, isfile and isfolder, filelist's
// listing and order, and the right sides of string lists.
#include "builtins/text/filequeries.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Prints every element of the list l, one printf each.
const QString kPrintList = QStringLiteral("\nint n=strlistlen(l)\nfor(int i=0;i<n;i++)\n{\nprintf(strlistat(l,i))\n}");

} // namespace

// Apart from decoding, which calls DecodeFileText directly, the tests run short script texts
// through a ScriptHarness and compare what printf gave and which errors arose. Paths are spliced
// into the script as literals, so an expected error repeats the call with the same path in it.
// Errors also carry the script's line number, which ties the expected texts to where each
// statement stands. The folders are QTemporaryDir locals: their files exist only until the test
// function returns, so a script has to run before that.
class FileQueries : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: decoding_data fills the table first, then decoding runs once
    // per row. Renaming one without the other breaks the pair, and QFETCH finds no data.
    void decoding_data();
    void decoding();
    void fileread();
    void pathTests_data();
    void pathTests();
    void filelist();
    void filelistErrors_data();
    void filelistErrors();
    void listRightSides_data();
    void listRightSides();
    void hundredMegabyteFile();
    void pipesAreNoFiles();
};

void FileQueries::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // Qt Test turns a plain char literal into a QString read as UTF-8, which suits the text
    // column. The bytes column therefore needs values that are already QByteArray.
    QTest::newRow("UTF-8") << QString("中文 text").toUtf8() << "中文 text";
    QTest::newRow("GBK, which is not valid UTF-8") << gbk->fromUnicode("中文 text") << "中文 text";
    QTest::newRow("ASCII") << QByteArray("plain") << "plain";
    // The explicit length 5 keeps the zero byte and "cd" in the input; without it QByteArray
    // itself would stop at "ab" and the row would prove nothing.
    QTest::newRow("UTF-8 up to a zero byte") << QByteArray("ab\0cd", 5) << "ab";
    // e4 b8 are the first two of the three bytes of 中 in UTF-8, so the input is not valid UTF-8 as
    // a whole and all of it is read as GBK. The expected text comes from the codec because those
    // two bytes form some other GBK character.
    QTest::newRow("UTF-8 cut inside its last character is GBK")
        << QByteArray("ab\xe4\xb8") << gbk->toUnicode("ab\xe4\xb8");
    QTest::newRow("a byte-order mark is not text") << QByteArray("\xef\xbb\xbfx") << "x";
}

void FileQueries::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeFileText(bytes), text);
}

void FileQueries::fileread() {
    QTemporaryDir dir;
    WriteFile(dir.path(), "crlf.txt", "a\r\nb\r\n");
    // The length has to be given because the content starts with a zero byte; as a C string it
    // would be empty.
    WriteFile(dir.path(), "binary.bin", QByteArray("\x00\xff\xfe\x80\r\n\x01", 7));
    ScriptHarness harness;
    ScriptResult result = harness.run(QString("string s=fileread(\"%1/crlf.txt\")\nint n=strlen(s)\nprintf(n)\n"
                                              "printf(fileread(\"%1\\binary.bin\"))")
                                          .arg(dir.path()));
    // The file holds six bytes, a CR LF b CR LF. Each CR LF counts as one character once read,
    // which leaves four.
    QCOMPARE(result.printed.value(0), QString("4")); // line breaks come back as LF
    QCOMPARE(result.printed.size(), 2);              // binary content is text of some kind, and no error
    QVERIFY(result.errors.isEmpty());

    // A failed fileread does not end the statement around it: printf still prints, with an empty
    // text, and one error is reported.
    result = harness.run(QString("printf(fileread(\"%1/missing.txt\"))").arg(dir.path()));
    QCOMPARE(PlainErrors(result),
             QStringList{QString("第1行有误：fileread(\"%1/missing.txt\") fileread无法打开文件").arg(dir.path())});
    QCOMPARE(result.printed, QStringList{""});
    // A folder exists but cannot be read as a file, so it gives the same error as a missing path.
    result = harness.run(QString("printf(fileread(\"%1\"))").arg(dir.path()));
    QCOMPARE(PlainErrors(result),
             QStringList{QString("第1行有误：fileread(\"%1\") fileread无法打开文件").arg(dir.path())});
    // As a statement, fileread does nothing.
    result = harness.run(QString("fileread(\"%1/missing.txt\")\nprintf(1)").arg(dir.path()));
    QCOMPARE(result.printed, QStringList{"1"});
    QVERIFY(result.errors.isEmpty());
}

void FileQueries::pathTests_data() {
    QTest::addColumn<QString>("argument"); // "@" is the temporary folder
    QTest::addColumn<QString>("results");  // isfile, isfolder
    QTest::newRow("file") << "\"@/f.txt\""
                          << "1,0";
    QTest::newRow("file written with backslashes") << "\"@\\f.txt\""
                                                   << "1,0";
    QTest::newRow("folder") << "\"@\""
                            << "0,1";
    QTest::newRow("missing") << "\"@/none\""
                             << "0,0";
    QTest::newRow("empty text") << "\"\""
                                << "0,0";
    // The call becomes isfile() with nothing in its brackets; it answers 0 and raises no error,
    // unlike filelist, which reports a wrong number of arguments.
    QTest::newRow("no argument") << ""
                                 << "0,0";
    QTest::newRow("string expression") << "\"@/\"+\"f.txt\""
                                       << "1,0";
}

void FileQueries::pathTests() {
    QFETCH(QString, argument);
    QFETCH(QString, results);
    QTemporaryDir dir;
    WriteFile(dir.path(), "f.txt", "x");
    // The temporary path is known only when the row runs, so the table holds "@" in its place. The
    // copy is needed because replace changes the string it is called on.
    const QString a = QString(argument).replace('@', dir.path());
    ScriptHarness harness;
    const ScriptResult result = harness.run(QString("int a=isfile(%1)\nint b=isfolder(%1)\nprintf(a+\",\"+b)").arg(a));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(result.printed, QStringList{results});
}

// The files of a folder come first, in case-blind name order, then those of each subfolder (absolute paths);
// hidden files are listed, hidden subfolders are not, and a link back to a parent folder ends.
void FileQueries::filelist() {
    QTemporaryDir temp;
    const QString top = temp.path() + "/top";
    QVERIFY(QDir().mkpath(top + "/sub/deeper"));
    QVERIFY(QDir().mkpath(top + "/.hidden"));
    // b.txt and b.TXT differ only in the case of the suffix, to show that the suffix is matched
    // exactly; noext has none and can only turn up under "*".
    for (const char* name : {"b.txt", "a.txt", "C.txt", "b.TXT", ".h.txt", "noext"})
        WriteFile(top, name, "x");
    WriteFile(top + "/sub", "c.txt", "x");
    WriteFile(top + "/sub/deeper", "d.txt", "x");
    WriteFile(top + "/.hidden", "e.txt", "x");
    QVERIFY(QFile::link(top, top + "/sub/loop"));
    QVERIFY(QFile::link(top + "/a.txt", top + "/link.txt"));

    ScriptHarness harness;
    ScriptResult result = harness.run(QString("strlist l=filelist(\"%1\",\"txt\")").arg(top) + kPrintList);
    QVERIFY(result.errors.isEmpty());
    // Missing on purpose are b.TXT (other case), link.txt (a link to a file), .hidden/e.txt, and
    // anything reached through sub/loop. C.txt after b.txt shows the case-blind order, since plain
    // character order would put the capital first.
    QCOMPARE(result.printed, (QStringList{top + "/.h.txt", top + "/a.txt", top + "/b.txt", top + "/C.txt",
                                          top + "/sub/c.txt", top + "/sub/deeper/d.txt"}));

    // A relative folder gives relative paths at the top, absolute ones below; every file with "*".
    QVERIFY(QFile::remove(top + "/sub/loop"));
    QDir::setCurrent(temp.path());
    result = harness.run(QString("strlist l=filelist(\"top\\sub\",\"*\")") + kPrintList);
    QCOMPARE(result.printed, (QStringList{"top/sub/c.txt", top + "/sub/deeper/d.txt"}));
    // Spaces around the star are ignored. The 8 are the six files written into top plus c.txt and
    // d.txt; link.txt and .hidden/e.txt are not counted. This call is also an assignment to an
    // existing list instead of an initial value.
    result = harness.run(QString("strlist l=NULL\nl=filelist(\"top\",\" * \")\nint n=strlistlen(l)\nprintf(n)"));
    QCOMPARE(result.printed, QStringList{"8"});
    // The current folder belongs to the whole process, so it is moved out of the temporary folder
    // before that is deleted and before later tests run.
    QDir::setCurrent(QDir::rootPath());
}

void FileQueries::filelistErrors_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder") << "filelist(\"@/none\",\"txt\")"
                                    << " 文件夹不存在";
    QTest::newRow("a file is not a folder") << "filelist(\"@/f.txt\",\"txt\")"
                                            << " 文件夹不存在";
    QTest::newRow("one argument") << "filelist(\"@\")"
                                  << " filelist需2个参数";
    QTest::newRow("three arguments") << "filelist(\"@\",\"a\",\"b\")"
                                     << " filelist需2个参数";
}

void FileQueries::filelistErrors() {
    QFETCH(QString, call);
    QFETCH(QString, message);
    QTemporaryDir dir;
    WriteFile(dir.path(), "f.txt", "x");
    const QString placed = QString(call).replace('@', dir.path());
    ScriptHarness harness;
    const ScriptResult result = harness.run("strlist l=" + placed + kPrintList);
    QCOMPARE(PlainErrors(result), QStringList{"第1行有误：" + placed + message});
    QVERIFY(result.printed.isEmpty());
}

void FileQueries::listRightSides_data() {
    QTest::addColumn<QString>("rightSide");
    QTest::addColumn<QStringList>("elements");
    QTest::addColumn<QString>("error");
    QTest::newRow("NULL") << "NULL" << QStringList() << "";
    QTest::newRow("terms") << "{\"a\", s, 3, strmid(\"xyz\",1)}" << QStringList{"a", "text", "3", "yz"} << "";
    QTest::newRow("empty braces") << "{}" << QStringList() << "";
    QTest::newRow("a concatenation is no term")
        << "{s+\"b\"}" << QStringList() << "第2行有误：s+\"b\" string参数不正确";
    QTest::newRow("anything else reports itself") << "abc" << QStringList() << "第2行有误：abc";
}

void FileQueries::listRightSides() {
    QFETCH(QString, rightSide);
    QFETCH(QStringList, elements);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult result = harness.run("string s=\"text\"\nstrlist l=" + rightSide + kPrintList);
    QCOMPARE(result.printed, elements);
    QCOMPARE(PlainErrors(result), error.isEmpty() ? QStringList() : QStringList{error});
}

// A 100 MB file is read whole; a text that large is no problem for the string functions either.
void FileQueries::hundredMegabyteFile() {
    QTemporaryDir dir;
    // One line is 36 characters plus CR LF, 38 bytes, so a block is 950,000 bytes and 105 blocks
    // are 99,750,000. With each CR LF read as one character a line counts 37, hence 105 * 25000 *
    // 37 = 97,125,000 below.
    const QByteArray block = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz\r\n").repeated(25000);
    const QString path = WriteRepeatedFile(dir.path(), "big.txt", block, 105 * block.size());
    QVERIFY(!path.isEmpty());
    ScriptHarness harness;
    const ScriptResult result = harness.run(QString("string s=fileread(\"%1\")\nint n=strlen(s)\nprintf(n)").arg(path));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(result.printed, QStringList{QString::number(105 * 25000 * 37)});
}

// A named pipe with no one at its other end would keep a run waiting without end: reading and writing
// functions treat it as a file they cannot open.
void FileQueries::pipesAreNoFiles() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    // Mode 0600 lets the owner read and write, so a refusal to open the pipe cannot come from
    // missing permissions.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ScriptHarness harness;
    ScriptResult result = harness.run(QString("filewrite(\"@\",\"x\",\"utf8\")\nprintf(csvadd(\"@\",\"x\"))\n"
                                              "printf(fileread(\"@\"))")
                                          .replace('@', pipe));
    QCOMPARE(result.printed, (QStringList{"0", ""}));
    QCOMPARE(PlainErrors(result), QStringList{QString("第3行有误：fileread(\"%1\") fileread无法打开文件").arg(pipe)});
    result = harness.run(QString("printf(csvsearch(\"@\",1,\"x\"))").replace('@', pipe));
    QCOMPARE(PlainErrors(result),
             QStringList{QString("第1行有误：csvsearch(\"%1\",1,\"x\") 无法打开csv文件!").arg(pipe)});
}

// This main creates a QCoreApplication, so the tests need no display. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FileQueries)
#include "tst_filequeries.moc"
