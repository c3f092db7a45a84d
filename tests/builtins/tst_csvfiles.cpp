// The CSV data-file functions on real files in a temporary folder: what scripts get back, what the files hold
// afterwards, the line errors, and the deletion rules on bytes, including binary and very large tables.
#include "builtins/text/csvtable.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// The permission bits of the file itself, without those that say what the current user may do.
QFileDevice::Permissions modeOf(const QString& path) {
    // Qt can report the current user's rights beside those of the owner, group and others. For a
    // file the tester owns, mode 0440 can come back as ReadOwner, ReadUser and ReadGroup; the mask
    // leaves ReadOwner and ReadGroup, so the comparisons in readOnlyTableIsNotRewritten do not
    // depend on who runs them.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// QString::split on an empty text gives a list with one empty string, which would not equal the
// empty list of a script that printed nothing. An empty expectation therefore means "no printf at
// all", and rows that expect an empty value print it between brackets.
QStringList splitOrEmpty(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split('|');
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. The tests share no members: those that need files make their own temporary
// folder and harness. The script tests go through the whole interpreter, while deletion and
// stopRequestEndsTheWork call the table functions directly on bytes or text, without a file.
class CsvFiles : public QObject {
    Q_OBJECT
private slots:
    void scripts_data();
    void scripts();
    void deletion_data();
    void deletion();
    void gbkTableKeepsItsCodePage();
    void readOnlyTableIsNotRewritten();
    void longPaths();
    void stopRequestEndsTheWork();
    void hundredMegabyteTable();
};

// A script over the file "@" (its absolute path; "%D" is the folder): printf lines ("|" between them), the line
// error it ends with (at its last statement), and the file's bytes afterwards.
void CsvFiles::scripts_data() {
    // The same marker serves in the "after" column, where it is what ReadFile must give for a file
    // that does not exist.
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("after");

    // The table most rows start from. Rows that expect no change give it as both "before" and
    // "after", so a rewrite that altered a byte would show.
    const QByteArray ab = "a,1\r\nb,2\r\n";
    // The first call hands its result to printf, the second drops it. Both records get a CR LF,
    // although the scripts pass none, so the file ends up equal to ab.
    QTest::newRow("csvadd creates the file, as a call and as a statement")
        << QByteArray("<missing>") << "printf(csvadd(\"@\",\"a,1\"))\ncsvadd(\"@\",\"b,2\")"
        << "1"
        << "" << ab;
    // A folder cannot be opened for writing. csvadd tells this by its result alone, without a line
    // error, unlike csvsearch and csvdelete on a file they cannot open.
    QTest::newRow("csvadd into a folder gives 0") << QByteArray("<missing>") << "printf(csvadd(\"%D\",\"a\"))"
                                                  << "0"
                                                  << "" << QByteArray("<missing>");
    // The record is evaluated before the file is touched: the undefined name ends the statement,
    // and not even an empty file is left behind.
    QTest::newRow("csvadd whose record failed writes nothing") << QByteArray("<missing>") << "csvadd(\"@\",nothing)"
                                                               << ""
                                                               << "nothing string参数不正确" << QByteArray("<missing>");
    // csvresult takes a record and a field number, both counted from 1, in what the last search
    // found. Here that is the one record "a,1": (1,2) is "1", and (2,1) lies past it and gives an
    // empty text instead of an error.
    QTest::newRow("csvsearch and csvresult")
        << ab << "printf(csvsearch(\"@\",1,\"a\"))\nprintf(csvresult(1,2))\nprintf(\"[\"+csvresult(2,1)+\"]\")"
        << "1|1|[]"
        << "" << ab;
    // An empty search text matches both records, so the result holds two and row 2, column 1 is
    // "b".
    QTest::newRow("csvresult takes terms")
        << ab << "int r=2\nint c=1\nprintf(csvsearch(\"@\",1,\"\"))\nprintf(csvresult(r,c))"
        << "2|b"
        << "" << ab;
    // The count must arrive as a number: one match plus 1 prints 2.
    QTest::newRow("csvsearch in a numeric context") << ab << "int n=csvsearch(\"@\",2,\"2\")\nn=n+1\nprintf(n)"
                                                    << "2"
                                                    << "" << ab;
    // Too large a column is simply no match here, whereas column 0 in the next row is an error.
    QTest::newRow("csvsearch past the last column finds nothing") << ab << "printf(csvsearch(\"@\",3,\"a\"))"
                                                                  << "0"
                                                                  << "" << ab;
    // The printf still happens with 0 before the error is reported, so both columns of this row
    // are filled.
    QTest::newRow("csvsearch column 0") << ab << "printf(csvsearch(\"@\",0,\"a\"))"
                                        << "0"
                                        << "csvsearch(\"@\",0,\"a\") 列参数超出有效范围" << ab;
    // The fourth argument switches to a regular expression. The anchors hold for the field, not
    // for the whole line "b,2", or nothing would match.
    QTest::newRow("csvsearch with a regular expression") << ab << "printf(csvsearch(\"@\",1,\"^b$\",\"reg\"))"
                                                         << "1"
                                                         << "" << ab;
    // Another spelling of the mode falls back to a plain text search, and no field contains the
    // characters "^b$" themselves.
    QTest::newRow("only the mode reg is regular") << ab << "printf(csvsearch(\"@\",1,\"^b$\",\"REG\"))"
                                                  << "0"
                                                  << "" << ab;
    QTest::newRow("csvsearch is case-sensitive") << ab << "printf(csvsearch(\"@\",1,\"A\"))"
                                                 << "0"
                                                 << "" << ab;
    // The records are "a,1", an empty one and "b,2", and the empty text matches each of them. If
    // the piece behind the final line break counted as well, the result would be 4.
    QTest::newRow("empty records inside count, the final line break does not")
        << QByteArray("a,1\r\n\r\nb,2\r\n") << "printf(csvsearch(\"@\",1,\"\"))"
        << "3"
        << "" << QByteArray("a,1\r\n\r\nb,2\r\n");
    // The explicit length 6 covers "a,1", CR, LF and "b"; the zero byte is then appended
    // separately. The search sees "a,1" and a bare "b" without a second column, and does not reach
    // "c,1", so it counts 1. The bytes behind the zero must still be in the file afterwards.
    QTest::newRow("csvsearch reads up to a zero byte")
        << QByteArray("a,1\r\nb", 6) + QByteArray(1, '\0') + ",1\r\nc,1\r\n"
        << "printf(csvsearch(\"@\",2,\"1\"))"
        << "1"
        << "" << QByteArray("a,1\r\nb", 6) + QByteArray(1, '\0') + ",1\r\nc,1\r\n";
    QTest::newRow("csvsearch of a missing file")
        << QByteArray("<missing>") << "printf(csvsearch(\"@\",1,\"a\"))"
        << "0"
        << "csvsearch(\"@\",1,\"a\") 无法打开csv文件!" << QByteArray("<missing>");
    // The second search replaces the result of the first. Were the old one kept, this would print
    // [a].
    QTest::newRow("csvsearch that finds nothing empties the result")
        << ab << "csvsearch(\"@\",1,\"a\")\ncsvsearch(\"@\",1,\"x\")\nprintf(\"[\"+csvresult(1,1)+\"]\")"
        << "[]"
        << "" << ab;
    // csvdelete also fills the result that csvresult reads, here with the line it removed, so a
    // script can still look at what is gone.
    QTest::newRow("csvdelete starts-with") << ab << "printf(csvdelete(\"@\",1,\"a*\"))\nprintf(csvresult(1,1))"
                                           << "1|a"
                                           << "" << QByteArray("b,2\r\n");
    // The star stands for whatever comes before: in column 2 the field "1" ends with "1" and "2"
    // does not.
    QTest::newRow("csvdelete ends-with") << ab << "printf(csvdelete(\"@\",2,\"*1\"))"
                                         << "1"
                                         << "" << QByteArray("b,2\r\n");
    // The first line holds an "a", but in column 1. Finding the text somewhere in the line is not
    // enough; the chosen field has to equal it.
    QTest::newRow("csvdelete exact compares the whole field") << ab << "printf(csvdelete(\"@\",2,\"a\"))"
                                                              << "0"
                                                              << "" << ab;
    // Both "axb" and "x" contain the text. The deleted lines are kept in file order, so row 2,
    // column 2 of the result is the "2" of "x,2".
    QTest::newRow("csvdelete contains") << QByteArray("axb,1\r\nx,2\r\ny,3\r\n")
                                        << "printf(csvdelete(\"@\",1,\"*x*\"))\nprintf(csvresult(2,2))"
                                        << "2|2"
                                        << "" << QByteArray("y,3\r\n");
    QTest::newRow("a line holding the text twice is deleted once")
        << QByteArray("a,a\r\nb,2\r\n") << "printf(csvdelete(\"@\",1,\"a\"))"
        << "1"
        << "" << QByteArray("b,2\r\n");
    // The line to delete ends at the end of the file. The CR LF before it belongs to the first
    // line and has to stay.
    QTest::newRow("csvdelete of a last line without a line break")
        << QByteArray("a,1\r\nb,2") << "printf(csvdelete(\"@\",1,\"b\"))"
        << "1"
        << "" << QByteArray("a,1\r\n");
    // The field is " a" with its blank, which the exact pattern "a" does not equal. Trimming would
    // delete a line the script did not name.
    QTest::newRow("a leading blank is part of the field")
        << QByteArray(" a,1\r\n") << "printf(csvdelete(\"@\",1,\"a\"))"
        << "0"
        << "" << QByteArray(" a,1\r\n");
    // A star without text leaves nothing to look for. Treating it as "matches everything" would
    // empty the table.
    QTest::newRow("a lone star deletes nothing") << ab << "printf(csvdelete(\"@\",1,\"*\"))"
                                                 << "0"
                                                 << "" << ab;
    // "a,1" has two fields and contains the text, so column 3 is exactly one past its end. That
    // much is tolerated as no match; the next row shows where the error begins.
    QTest::newRow("csvdelete one column past the fields finds nothing") << ab << "printf(csvdelete(\"@\",3,\"a\"))"
                                                                        << "0"
                                                                        << "" << ab;
    // The first line matches in column 3 and goes. "za" contains the text but has a single field,
    // so column 3 is two past its end and raises the error. The scan stops there: the first
    // deletion is still written, and "b,2,a", which would match, stays.
    QTest::newRow("csvdelete column error keeps the lines found before it")
        << QByteArray("a,1,a\r\nza\r\nb,2,a\r\n") << "printf(csvdelete(\"@\",3,\"a\"))"
        << "1"
        << "csvdelete(\"@\",3,\"a\") 列参数超出有效范围" << QByteArray("za\r\nb,2,a\r\n");
    QTest::newRow("csvdelete column 0") << ab << "printf(csvdelete(\"@\",0,\"a\"))"
                                        << "0"
                                        << "csvdelete(\"@\",0,\"a\") 列参数超出有效范围" << ab;
    QTest::newRow("csvdelete of a missing file")
        << QByteArray("<missing>") << "printf(csvdelete(\"@\",1,\"a\"))"
        << "0"
        << "csvdelete(\"@\",1,\"a\") 无法打开csv文件!" << QByteArray("<missing>");
    QTest::newRow("csvdelete whose text failed changes nothing") << ab << "csvdelete(\"@\",1,nothing)"
                                                                 << ""
                                                                 << "nothing string参数不正确" << ab;
    // The search for "上" finds the field "上海", so a plain search matches part of a field. The
    // later csvdelete removes the other record, and the remaining bytes are compared as UTF-8.
    QTest::newRow("chinese records") << QByteArray("<missing>")
                                     << "csvadd(\"@\",\"张三,北京\")\ncsvadd(\"@\",\"李四,上海\")\n"
                                        "printf(csvsearch(\"@\",2,\"上\"))\nprintf(csvresult(1,1))\n"
                                        "printf(csvdelete(\"@\",1,\"张*\"))"
                                     << "1|李四|1"
                                     << "" << QString("李四,上海\r\n").toUtf8();

    // In this and the following three rows the number of arguments is wrong. The statement fails
    // as a whole: nothing is printed, and the table keeps its bytes.
    QTest::newRow("csvadd count") << ab << "string s=csvadd(\"@\")"
                                  << ""
                                  << "csvadd(\"@\") csvadd需2个参数" << ab;
    QTest::newRow("csvsearch count") << ab << "string s=csvsearch(\"@\",1)"
                                     << ""
                                     << "csvsearch(\"@\",1) csvsearch需3-4个参数" << ab;
    QTest::newRow("csvdelete count") << ab << "string s=csvdelete(\"@\",1,\"a\",2)"
                                     << ""
                                     << "csvdelete(\"@\",1,\"a\",2) csvdelete需3个参数" << ab;
    QTest::newRow("csvresult count") << ab << "string s=csvresult(1)"
                                     << ""
                                     << "csvresult(1) csvresult需2个参数" << ab;
}

// Runs one row: puts the table in place, runs the script with the real path filled in, then
// compares the printed lines, the errors and the file's bytes.
void CsvFiles::scripts() {
    QFETCH(QByteArray, before);
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("t.csv");
    if (before != "<missing>") WriteFile(dir.path(), "t.csv", before);
    // QString::replace changes the string in place, so the text is taken by value and the fetched
    // row stays as it was. Expected errors go through the same step, because the messages quote
    // the statement with its path.
    auto placed = [&](QString text) { return text.replace('@', path).replace("%D", dir.path()); };
    ScriptHarness harness;
    const ScriptResult result = harness.run(placed(script));
    QCOMPARE(result.printed, splitOrEmpty(printed));
    const QString where = QString("第%1行有误：").arg(script.count('\n') + 1);
    QCOMPARE(PlainErrors(result), error.isEmpty() ? QStringList() : QStringList{where + placed(error)});
    // Compared for rows with an error too, since a failed statement may leave the file either
    // unchanged or partly processed.
    QCOMPARE(ReadFile(path), after);
}

// The deletion on bytes: which lines go and what stays, byte for byte.
void CsvFiles::deletion_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Counted from 0 here, while the script functions count from 1.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QByteArray>("remaining");
    QTest::addColumn<bool>("columnError");

    // The removed bytes are "b,2" with its LF. The last line has no line break and must not gain
    // one.
    QTest::newRow("lines ended by LF lose their LF")
        << QByteArray("a,1\nb,2\nc,3") << 0 << "b" << QStringList{"b,2"} << QByteArray("a,1\nc,3") << false;
    QTest::newRow("a lone CR ends a line")
        << QByteArray("a,1\rb,2\r") << 0 << "a" << QStringList{"a,1"} << QByteArray("b,2\r") << false;
    QByteArray binary("a,1\r\n");
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // it at once. The nine bytes are the zero, FF, FE, ",bin", CR and LF.
    binary += QByteArray("\0\xff\xfe,bin\r\n", 9);
    binary += "b,2\r\n";
    // The five bytes cut from the end are "b,2" and its CR LF. The binary line has "bin" in its
    // second field, so "b*" on column 0 must pass it over, and its invalid UTF-8 must not be
    // converted on the way.
    QTest::newRow("binary lines stay byte for byte")
        << binary << 0 << "b*" << QStringList{"b,2"} << binary.left(binary.size() - 5) << false;
    QTest::newRow("every matching line, in file order") << QByteArray("x,1\r\ny,2\r\nx,3\r\n") << 0 << "x"
                                                        << QStringList{"x,1", "x,3"} << QByteArray("y,2\r\n") << false;
    // The first line has one field and column index 2 is two past its end, but it does not contain
    // "a". The column is checked only on lines that contain the text.
    QTest::newRow("a line without the text never raises the column error")
        << QByteArray("b\r\na,1,a\r\n") << 2 << "a" << QStringList{"a,1,a"} << QByteArray("b\r\n") << false;
    // The literals are split after \xBF because a hex escape takes in every hex digit that
    // follows, and "a" and "b" are such digits. The mark is not part of the first field either, or
    // "a" would not match it exactly.
    QTest::newRow("a UTF-8 byte order mark stays when the first line goes") << QByteArray("\xEF\xBB\xBF"
                                                                                          "a,1\r\nb,2\r\n")
                                                                            << 0 << "a" << QStringList{"a,1"}
                                                                            << QByteArray("\xEF\xBB\xBF"
                                                                                          "b,2\r\n")
                                                                            << false;
    // Index -1 corresponds to a script's column 0. "b,2" is passed over, and the error comes at
    // "a,1". With no line deleted, the empty "remaining" of this row is not compared.
    QTest::newRow("a negative column is an error at the first line with the text")
        << QByteArray("b,2\r\na,1\r\n") << -1 << "a" << QStringList{} << QByteArray() << true;
}

void CsvFiles::deletion() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QStringList, deleted);
    QFETCH(QByteArray, remaining);
    QFETCH(bool, columnError);
    // The last argument is an empty stop test, so nothing can ask for an end and the stopped flag
    // has to stay false below.
    const CsvDeletion d = SelectCsvDeletion(bytes, column, CsvDeletePatternOf(text), {});
    QCOMPARE(d.lines, deleted);
    // The remaining bytes matter when a line was deleted. Without a deletion the test demands
    // nothing of them.
    if (!deleted.isEmpty()) QCOMPARE(d.remaining, remaining);
    QCOMPARE(d.columnOutOfRange, columnError);
    QVERIFY(!d.stopped);
}

// A table made on a Chinese Windows system is in GBK: it is searched, added to and deleted from in GBK, so
// that it never ends up with two encodings.
void CsvFiles::gbkTableKeepsItsCodePage() {
    // 106 is the registered MIB number of UTF-8. The test needs a local code page other than the
    // table's, because with GBK as the local one it would pass without the table's own encoding
    // being noticed.
    if (LocalCodec()->mibEnum() != 106) QSKIP("the local code page is not UTF-8 here");
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QVERIFY(gbk);
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "t.csv", gbk->fromUnicode(QString("张三,北京\r\n")));
    ScriptHarness harness;
    const ScriptResult result = harness.run(QString("csvadd(\"@\",\"李四,上海\")\nprintf(csvsearch(\"@\",2,\"北京\"))\n"
                                                    "printf(csvresult(1,1))\nprintf(csvdelete(\"@\",1,\"李四\"))")
                                                .replace('@', path));
    QCOMPARE(result.printed, (QStringList{"1", "张三", "1"}));
    // The script adds one record and deletes it again, so the file must be back to its first
    // bytes. A record added in another encoding would not be found by the deletion, or would leave
    // other bytes.
    QCOMPARE(ReadFile(path), gbk->fromUnicode(QString("张三,北京\r\n")));
}

// A table that may not be written (no owner write permission, like the read-only attribute) is not replaced
// behind its back, even where the folder would allow it.
void CsvFiles::readOnlyTableIsNotRewritten() {
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "t.csv", "a,1\r\nb,2\r\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ScriptHarness harness;
    const ScriptResult result = harness.run(QString("printf(csvdelete(\"@\",1,\"a\"))").replace('@', path));
    QCOMPARE(result.printed, QStringList{"0"});
    QCOMPARE(PlainErrors(result),
             QStringList{QString("第1行有误：csvdelete(\"%1\",1,\"a\") 无法打开csv文件!").arg(path)});
    QCOMPARE(ReadFile(path), QByteArray("a,1\r\nb,2\r\n"));
    // The mode is checked as well as the bytes: making the file writable for a moment and not
    // restoring it would show here.
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    // A rewrite keeps the permissions the table had.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // With the owner's write permission back, the same deletion goes through.
    harness.run(QString("csvdelete(\"@\",1,\"a\")").replace('@', path));
    QCOMPARE(ReadFile(path), QByteArray("b,2\r\n"));
    // Owner-only access differs from what a newly created file commonly gets, so a replacement
    // file that did not take over the old mode would be noticed.
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Paths past 1023 bytes work as any other; a name the file system refuses is a file that cannot be opened.
void CsvFiles::longPaths() {
    QTemporaryDir dir;
    QString folder = dir.path();
    // Twelve nested folders named with 100 letters each, from "a" to "l", add 12 * 101 = 1212
    // bytes. The length comes from the depth, since a single name is commonly limited to 255
    // bytes.
    for (int i = 0; i < 12; ++i)
        folder += '/' + QString(100, QChar('a' + i));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/t.csv";
    // Makes sure the path really is beyond the length in question before the scripts run.
    QVERIFY(path.toUtf8().size() > 1100);
    ScriptHarness harness;
    ScriptResult result =
        harness.run(QString("csvadd(\"@\",\"x,1\")\nprintf(csvsearch(\"@\",1,\"x\"))").replace('@', path));
    QCOMPARE(result.printed, QStringList{"1"});
    QVERIFY(result.errors.isEmpty());

    // The name has 300 + 4 = 304 characters, more than the 255 bytes common file systems allow,
    // although the path as a whole is short.
    const QString refused = dir.path() + '/' + QString(300, 'n') + ".csv";
    result =
        harness.run(QString("printf(csvadd(\"@\",\"x\"))\nprintf(csvsearch(\"@\",1,\"x\"))").replace('@', refused));
    // Both calls give 0, but csvadd does so quietly: the one error expected below belongs to the
    // second line.
    QCOMPARE(result.printed, (QStringList{"0", "0"}));
    QCOMPARE(PlainErrors(result),
             QStringList{QString("第2行有误：csvsearch(\"%1\",1,\"x\") 无法打开csv文件!").arg(refused)});
}

// Examining a long table asks for stop requests; a deletion that was stopped changes nothing.
void CsvFiles::stopRequestEndsTheWork() {
    QByteArray bytes;
    for (int i = 0; i < 100000; ++i)
        bytes += "a,1\r\n";
    int asked = 0;
    // Answers "stop" from the first question on and counts the questions. The counter is captured
    // by reference, so setting it back to 0 further down also prepares the second use.
    const CsvStopTest stopAtOnce = [&asked] { return ++asked > 0; };
    const CsvDeletion d = SelectCsvDeletion(bytes, 0, CsvDeletePatternOf("a"), stopAtOnce);
    QVERIFY(d.stopped);
    // Each line of this table matches, so lines examined before the stop would have been
    // collected. They must be dropped, or a caller could write a half-finished deletion.
    QVERIFY(d.lines.isEmpty());
    // One question exactly: the test is consulted during the work, and not again after it has said
    // stop.
    QCOMPARE(asked, 1);
    asked = 0;
    const QStringList found = SearchCsvRecords(QString::fromLatin1(bytes), 0, "a", false, stopAtOnce);
    // A stopped search may return what it had found so far, which is harmless because it changes
    // no file. It must merely be short of the full 100000.
    QVERIFY(found.size() < 100000);
    QCOMPARE(asked, 1);
}

// A 100 MB table: searched and deleted from without trouble, and what was not deleted stays.
void CsvFiles::hundredMegabyteTable() {
    QTemporaryDir dir;
    // A line is 4 + 40 + 4 = 48 bytes, so the repeated block holds 20000 whole lines in 960000
    // bytes. An empty path from the helper means the file could not be made.
    const QString path = WriteRepeatedFile(
        dir.path(), "big.csv", QByteArray("row,0123456789012345678901234567890123456789,x\r\n").repeated(20000),
        100 * 1000 * 1000);
    QVERIFY(!path.isEmpty());
    {
        // The inner scope closes the file, and so flushes it, before its size is taken and the
        // script opens it. The 10 bytes are "last,1,y" with CR LF, the one record with "y" in
        // column 3.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("last,1,y\r\n") == 10);
    }
    // Measured rather than computed, so the check at the end does not depend on how the helper
    // rounds the size.
    const qint64 size = QFileInfo(path).size();
    ScriptHarness harness;
    const ScriptResult result = harness.run(
        QString("printf(csvsearch(\"@\",3,\"y\"))\nprintf(csvdelete(\"@\",1,\"last\"))\nprintf(csvresult(1,2))")
            .replace('@', path));
    // One record found, one deleted, and field 2 of the deleted line "last,1,y", which is again
    // "1".
    QCOMPARE(result.printed, (QStringList{"1", "1", "1"}));
    QCOMPARE(QFileInfo(path).size(), size - 10);
}

// Uses a core application without a GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(CsvFiles)
#include "tst_csvfiles.moc"
