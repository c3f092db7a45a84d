// The spreadsheet forms against a real headless LibreOffice Calc. One office serves every case here: it is
// lent across the runs, and each run still closes its own workbooks at its end.
//
// With the Windows program named (support/programrun.h), the same scripts run through Rendavoxil.exe under wine
// against the spreadsheet stand-in registered there as "Excel.Application" (tests/win32/spreadsheet), with the same
// expected output; what the office would show of a saved file is read from the stand-in's plain text instead.
#include "builtins/excel/automationobject.h"
#include "builtins/excel/excelstate.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"
#include "support/standinfiles.h"
#include "support/xlsxfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class SpreadsheetForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void valuesAndConversions();
    void objectValues();
    void colourAndBoldSurviveSavingAsXlsxAndOds();
    void saveWritesInPlace();
    void closingWithoutSavingKeepsTheFile();
    void workbookSlots();
    void passwords();
    void corruptWorkbookOpensNothing();
    void errorMessages_data();
    void errorMessages();

private:
    ScriptResult run(const QString& script);
    // The script through the Windows program's console run, in the test's folder.
    ScriptResult runWindowsProgram(const QString& script);
    QString copyOfFixture(const QString& name);
    // Reopens a saved file through the automation layer: the object of its first sheet.
    AutomationObject reopenedSheet(AutomationObject& application, const QString& path);

    QTemporaryDir dir_;
    QString fixture_;
    std::shared_ptr<AutomationServer> server_;
    ScriptHarness harness_;
    const bool windows_ = WindowsProgram().used();
};

void SpreadsheetForms::initTestCase() {
    QVERIFY(dir_.isValid());
    fixture_ = dir_.filePath("fixture.xlsx");
    const QList<XlsxSheet> fixture = {{"Sheet1", {{"alpha", 4}, {2.5, "007"}}}, {"Other", {{"x"}}}};
    if (windows_) {
        QVERIFY(WriteStandinWorkbook(fixture_, fixture));
        return;
    }
    if (!AutomationServerBuilt()) QSKIP("built without the spreadsheet server");
    QVERIFY(WriteXlsx(fixture_, fixture));
    server_ = CreateAutomationServer(true);
    QVERIFY(server_);
}

void SpreadsheetForms::cleanupTestCase() {
    // Qt Test calls this even when initTestCase skipped or failed before the server was created,
    // hence the check for null.
    if (server_) server_->end();
}

ScriptResult SpreadsheetForms::run(const QString& script) {
    if (windows_) return runWindowsProgram(script);
    auto server = server_;
    harness_.thread->context().extension<ExcelState>().makeServer = [server] { return server; };
    return harness_.run(script);
}

ScriptResult SpreadsheetForms::runWindowsProgram(const QString& script) {
    ProgramOptions options;
    const QString path = WriteFile(dir_.path(), "script.rvx", ScriptFileBytes(script));
    options.arguments = QStringList{"--console", path};
    options.workingDirectory = dir_.path();
    options.environment.insert("RENDAVOXIL_HOME", dir_.filePath("home"));
    const ConsoleResult console = RunProgram(options, 60000);
    const auto lines = [](QString text) {
        if (text.endsWith('\n')) text.chop(1);
        return text.isEmpty() ? QStringList() : text.split('\n');
    };
    ScriptResult result;
    result.printed = lines(console.out);
    result.errors = ConsoleErrorTexts(console.err, path);
    return result;
}

QString SpreadsheetForms::copyOfFixture(const QString& name) {
    const QString path = dir_.filePath(name);
    // QFile::copy refuses to overwrite, so an earlier file of this name has to go first. Removing
    // a file that is not there does no harm.
    QFile::remove(path);
    // A failed copy gives an empty path, which then goes into the script in place of a file name;
    // the case fails on its expected output.
    return QFile::copy(fixture_, path) ? path : QString();
}

AutomationObject SpreadsheetForms::reopenedSheet(AutomationObject& application, const QString& path) {
    const AutomationObject workbook =
        application.querySubObject("WorkBooks")
            .querySubObject("Open(const QString&,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)", {path});
    // Sheets are counted from 1, as in the script forms, so Item 1 is the first sheet.
    return workbook.querySubObject("Sheets").querySubObject("Item(int)", {1});
}

// One run, many forms: each line printed is compared with what the table expects.
void SpreadsheetForms::valuesAndConversions() {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {R"(wb1cellget(1,1,1,"Value"))", "alpha"},
        {R"(wb1cellget(1,1,2,"Value"))", "4"},
        {R"(wb1cellget(1,2,1,"value"))", "2.5"}, // member names in any letter case
        {R"(wb1cellget(1,2,2,"Value"))", "007"}, // text stays text
        // 12 is written as a number, 1.5 as a double, 007x as text: formulas over them tell.
        {R"(wb1cellset(1,3,1,"Value",12))", "1"},
        {R"(wb1cellset(1,4,1,"Value",1.5))", "1"},
        {R"(wb1cellset(1,5,1,"Value","007x"))", "1"},
        {R"(wb1cellset(1,3,2,"Formula","=A3+1"))", "1"},
        {R"(wb1cellset(1,4,2,"Formula","=A4*2"))", "1"},
        {R"~(wb1cellset(1,5,2,"Formula","=ISTEXT(A5)*1"))~", "1"}, // a number, where truth values differ
        {R"(wb1cellget(1,3,2,"Value"))", "13"},
        {R"(wb1cellget(1,4,2,"Value"))", "3"},
        {R"(wb1cellget(1,5,2,"Value"))", "1"},
        {R"(wb1cellget(1,5,1,"Value"))", "007x"},
        {R"(wb1cellget(1,3,2,"Formula"))", "=A3+1"},
        {R"(wb1cellset(1,6,1,"Value",1000000))", "1"},
        {R"(wb1cellget(1,6,1,"Value") + 1)", "10000001"}, // whole numbers read as whole numbers
        {R"(wb1cellget(1,2,1,"Text"))", "2.5"},
        // The used range and the row and column counts.
        {R"(wb1rangeget(1,"usedrange","Address"))", "$A$1:$B$6"},
        {R"(wb1rangeget(1,"UsedRange","rows"))", "6"},
        {R"(wb1rangeget(1,"USEDRANGE","Columns"))", "2"},
        {R"(wb1rangeget(1,"A1:C7","ROWS"))", "7"},
        {R"(wb1cellget(1,2,3,"Rows"))", "1"},
        {R"(wb1rangeget(1,"B2:D3","Count"))", "6"},
        {R"(wb1rangeset(1,"C1:C2","Value",5))", "1"}, // one value fills the range
        {R"(wb1cellget(1,2,3,"Value"))", "5"},
        // Sheets: count, names, numbers out of range do nothing.
        {R"(wb1shts("Count"))", "2"},
        {R"(wb1shtget(2,"Name"))", "Other"},
        {R"(wb1shtget(0,"Name"))", ""},
        {R"(wb1shtget(3,"Name"))", ""},
        {R"(wb1sht(0,"Activate"))", ""},
        {R"(wb1shtset(2,"Name","Renamed"))", "1"},
        {R"(wb1shtget(2,"Name"))", "Renamed"},
        {R"(wb1shtset(2,"Name","Sheet1"))", "0"}, // a name in use is refused
        {R"(wb1cellget(2,1,1,"Value"))", "x"},
        {R"(wb1cellget(5,1,1,"Value"))", ""},
        // Addresses and members the office does not know end the form quietly.
        {R"(wb1rangeget(1,"hello","Value"))", ""},
        {R"(wb1rangeset(1,"hello","Value",1))", ""},
        {R"(wb1cellget(1,1,1,"Nonsense"))", ""},
        {R"(wb1cellset(1,1,1,"Nonsense",1))", "0"},
        {R"(wb1cellset(1,1,1,"Bogus","Color","1,2,3"))", ""},
        {R"(wb1cellget(1,0,1,"Value"))", ""},
        // Workbook commands.
        {R"(wb1("Activate"))", "1"},
        {R"(wb1("NoSuchMethod"))", "1"},
        {R"(wb2("close"))", "0"},
        {R"(wb2("save"))", "0"},
        {R"(wb2("Activate"))", "0"},
        {R"(excelset("DisplayAlerts",0))", "1"},
        {R"(excelset("NoSuchSetting",1))", "0"},
        {R"(excelset("Visible"))", ""},
    };
    QString script =
        QStringLiteral("excelcall(\"invisible\")\nwb1(\"open\",\"%1\")\n").arg(copyOfFixture("values.xlsx"));
    for (const Case& c : cases)
        script += QStringLiteral("printf(%1)\n").arg(QString::fromUtf8(c.expression));
    // As numbers where numbers are wanted.
    script += QStringLiteral("int n = wb1cellget(1,3,1,\"Value\") + 1\nprintf(n)\n");
    script += QStringLiteral("double d = wb1cellget(1,4,1,\"Value\") * 2\nprintf(d)\n");
    const ScriptResult result = run(script);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    QCOMPARE(result.printed.size(), static_cast<int>(std::size(cases)) + 2);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        QVERIFY2(result.printed[i] == QString::fromUtf8(cases[i].expected),
                 qPrintable(QStringLiteral("%1 gave \"%2\", not \"%3\"")
                                .arg(cases[i].expression, result.printed[i], cases[i].expected)));
    QCOMPARE(result.printed.mid(std::size(cases)), QStringList({"13", "3"}));
}

void SpreadsheetForms::objectValues() {
    // The Copy calls print an empty text whether or not they copy, so the cellget lines after them
    // show what arrived. With wb1shtvar(2) as its argument, Add puts the new sheet before sheet 2:
    // the count becomes 3 and sheet 2 is now Sheet3. Copying sheet 1 before itself puts Sheet1 (2)
    // in first place.
    const ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
wb1("open","%1")
var c = wb1cellvar(1,2,3)
var kept = c
var r = wb1rangevar(2,"A1")
var nothing = 5
var wrongCount = wb1cellvar(1,2)
printf(wb1range(1,"B1","Copy",kept))
printf(wb1cellget(1,2,3,"Value"))
printf(wb1cell(1,1,1,"Copy",r))
printf(wb1cellget(2,1,1,"Value"))
printf(wb1range(1,"A2","Copy",nothing))
printf(wb1range(1,"A2","Copy",wrongCount))
printf(wb1range(1,"A2","Copy",wb1cellvar(1,9,9)))
printf(wb1cellget(1,9,9,"Value"))
printf(wb1shts("Add",wb1shtvar(2)))
printf(wb1shts("Count"))
printf(wb1shtget(2,"Name"))
printf(wb1sht(1,"Copy",wb1shtvar(1)))
printf(wb1shtget(1,"Name"))
)")
                                        .arg(copyOfFixture("objects.xlsx")));
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    // The cell object of row 2, column 3 receives B1's 4; sheet 2's A1 receives sheet 1's A1; a number
    // kept in a variant or an object form with the wrong count is no object; the copy to I9 works.
    QCOMPARE(result.printed,
             QStringList({"", "4", "", "alpha", "", "", "", "2.5", "", "3", "Sheet3", "", "Sheet1 (2)"}));
}

void SpreadsheetForms::colourAndBoldSurviveSavingAsXlsxAndOds() {
    const QString xlsx = dir_.filePath("coloured.xlsx");
    const QString ods = dir_.filePath("coloured.ods");
    const ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
wb1("open","%1")
printf(wb1rangeset(1,"A1:B2","Interior","Color","255,0,0"))
printf(wb1cellset(1,1,1,"Font","Bold",1))
printf(wb1cellset(1,3,3,"Font","Color","0,0,255"))
printf(wb1("saveas","%2"))
printf(wb1("saveas","%3"))
)")
                                        .arg(copyOfFixture("colour.xlsx"), xlsx, ods));
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    QCOMPARE(result.printed, QStringList({"1", "1", "1", "1", "1"}));
    if (windows_) {
        // Red is 255 as the spreadsheet keeps colours (0xBBGGRR), blue 0xFF0000.
        for (const QString& path : {xlsx, ods}) {
            const StandinWorkbook book = ReadStandinWorkbook(path);
            QVERIFY(book.valid);
            const QMap<QString, StandinCell> cells = book.cells.value("Sheet1");
            QCOMPARE(cells.value("B2").interior, 255L);
            QVERIFY(cells.value("A1").bold);
            QVERIFY(!cells.value("A2").bold);
            QCOMPARE(cells.value("C3").interior, -1L);
            QCOMPARE(cells.value("C3").fontColour, 0xFF0000L);
            QCOMPARE(cells.value("A1").value, QStringLiteral("alpha"));
        }
        return;
    }
    QVERIFY(ReadFile(xlsx).contains("xl/styles.xml"));
    QVERIFY(ReadFile(ods).contains("application/vnd.oasis.opendocument.spreadsheet"));

    server_->setWait(BoundedWait);
    for (const QString& path : {xlsx, ods}) {
        AutomationObject application;
        QVERIFY(application.setControl(*server_, "Excel.Application"));
        const AutomationObject sheet = reopenedSheet(application, path);
        QVERIFY(!sheet.isNull());
        const auto cell = [&](int row, int column) { return sheet.querySubObject("Cells(int,int)", {row, column}); };
        // Excel's colours read 0xBBGGRR: red is 255, blue 0xFF0000, no fill white.
        QCOMPARE(cell(2, 2).querySubObject("Interior").property("Color").toInt(), 255);
        QCOMPARE(cell(1, 1).querySubObject("Font").property("Bold"), QVariant(true));
        QCOMPARE(cell(2, 1).querySubObject("Font").property("Bold"), QVariant(false));
        QCOMPARE(cell(3, 3).querySubObject("Interior").property("Color").toInt(), 0xFFFFFF);
        QCOMPARE(cell(3, 3).querySubObject("Font").property("Color").toInt(), 0xFF0000);
        QCOMPARE(cell(1, 1).property("Value").toString(), QStringLiteral("alpha"));
        application.dynamicCall("Quit(void)"); // a lent office only closes its workbooks
    }
}

void SpreadsheetForms::saveWritesInPlace() {
    const QString path = copyOfFixture("saved.xlsx");
    ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
wb1("open","%1")
wb1cellset(1,1,1,"Value","changed")
printf(wb1("save"))
printf(wb1("close"))
)")
                                  .arg(path));
    QCOMPARE(result.printed, QStringList({"1", "1"}));
    // A second run opens the file afresh, so the value comes from what was saved and not from the
    // workbook the first run had open.
    result = run(QStringLiteral("excelcall(\"invisible\")\nwb1(\"open\",\"%1\")\nprintf(wb1cellget(1,1,1,\"Value\"))")
                     .arg(path));
    QCOMPARE(result.printed, QStringList({"changed"}));
}

void SpreadsheetForms::closingWithoutSavingKeepsTheFile() {
    const QString path = copyOfFixture("untouched.xlsx");
    // The bytes are compared, not the cells, so that a file written again with equal contents
    // would be noticed as well.
    const QByteArray before = ReadFile(path);
    // Closed by the script, and left open for the end of the run to close.
    const ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
wb1("open","%1")
wb1cellset(1,1,1,"Value","changed")
printf(wb1("close"))
wb2("open","%1")
wb2cellset(1,1,1,"Value","changed")
printf(wb2cellget(1,1,1,"Value"))
)")
                                        .arg(path));
    // The second entry proves that the edit in wb2 took hold before the run ended; without it, an
    // unchanged file would prove nothing. The script never closes wb2, so by the next line the end
    // of the run has dealt with it.
    QCOMPARE(result.printed, QStringList({"1", "changed"}));
    QCOMPARE(ReadFile(path), before);
}

void SpreadsheetForms::workbookSlots() {
    const QString path = copyOfFixture("slots.xlsx");
    const QString saved = dir_.filePath("added.xlsx");
    // The "0" expected from the empty slot wb3 depends on there being no file at this path. For
    // the same reason wb3 must try to save before wb1 does.
    QFile::remove(saved);
    // Both workbooks are open at once, and A1 is read from each: new from the added one and alpha
    // from the file, joined to newalpha. After wb2 is closed, reading from it gives an empty text
    // and no error, while wb1 goes on working.
    const ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
printf(wb1("add"))
printf(wb2("open","%1"))
wb1cellset(1,1,1,"Value","new")
string first = wb1cellget(1,1,1,"Value")
string second = wb2cellget(1,1,1,"Value")
printf(first + second)
printf(wb2("close"))
printf(wb2cellget(1,1,1,"Value"))
printf(wb3("saveas","%2"))
printf(wb1("saveas","%2"))
printf(wb1shts("Count"))
printf(wb1("close"))
printf(excelquit())
)")
                                        .arg(path, saved));
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    // An empty slot saves nothing ("0" while no file is there), the same path from a workbook is "1".
    QCOMPARE(result.printed, QStringList({"1", "1", "newalpha", "1", "", "0", "1", "1", "1", "1"}));
}

void SpreadsheetForms::passwords() {
    const QString secret = dir_.filePath("secret.ods");
    const QString clear = dir_.filePath("clear.xlsx");
    QFile::remove(secret);
    QFile::remove(clear);
    ScriptResult result = run(QStringLiteral(R"(excelcall("invisible")
wb1("add")
wb1cellset(1,1,1,"Value","hidden")
wb1("password","pw1")
printf(wb1("saveas","%1"))
printf(wb1("saveas","%2"))
)")
                                  .arg(secret, clear));
    if (windows_) {
        // The spreadsheet program encrypts .xlsx as well; the stand-in keeps the password it was given.
        QCOMPARE(result.printed, QStringList({"1", "1"}));
        QCOMPARE(ReadStandinWorkbook(secret).password, QStringLiteral("pw1"));
    } else {
        // xlsx cannot carry the password here: rather than write the workbook in the clear, nothing is written.
        QCOMPARE(result.printed, QStringList({"1", "0"}));
        QVERIFY(!ReadFile(secret).contains("hidden"));
    }

    result = run(QStringLiteral(R"(excelcall("invisible")
printf(wb1("open","%1 , wrong"))
printf(wb1cellget(1,1,1,"Value"))
printf(wb2("open","%1 , pw1 , "))
printf(wb2cellget(1,1,1,"Value"))
)")
                     .arg(secret));
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    QCOMPARE(result.printed, QStringList({"", "", "1", "hidden"}));
}

void SpreadsheetForms::corruptWorkbookOpensNothing() {
    const QString corrupt = dir_.filePath("corrupt.xlsx");
    QFile file(corrupt);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The directory of a zip archive stands at its end, so the first 300 bytes are no readable
    // workbook. The path itself is valid, which separates this case from the missing workbook in
    // errorMessages_data: that one is a line error, this one an empty answer.
    file.write(XlsxBytes({{"Sheet1", {{1}}}}).left(300));
    // Closing writes out the buffered bytes before the office is asked to open the file.
    file.close();
    const ScriptResult result = run(
        QStringLiteral("excelcall(\"invisible\")\nprintf(wb1(\"open\",\"%1\"))\nprintf(wb1cellget(1,1,1,\"Value\"))\n")
            .arg(corrupt));
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    QCOMPARE(result.printed, QStringList({"", ""}));
}

void SpreadsheetForms::errorMessages_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // The messages start with a space because errorMessages appends them directly to the
    // statement's text.
    const QString count = QStringLiteral(" 参数有误");
    const QString first = QStringLiteral(" 参数1有误");
    // Argument counts just outside what a form takes. For example, wb1rangeset works with four
    // arguments (sheet, address, property, value) or five (with Font or Interior before the
    // property), so three and six are refused.
    const QStringList tooFewOrMany = {
        R"(wb1sht(1))",
        R"(wb1shtget(1))",
        R"(wb1shtget(1,"Name",2))",
        R"(wb1shtset(1,"Name"))",
        R"(wb1shtset(1,"a","b","c"))",
        R"(wb1range(1,"A1"))",
        R"(wb1rangeget(1,"A1"))",
        R"(wb1rangeget(1,"A1","Value",2))",
        R"(wb1rangeset(1,"A1","Value"))",
        R"(wb1rangeset(1,"A1","Font","Bold",1,2))",
        R"(wb1cell(1,1,1))",
        R"(wb1cellget(1,1,1))",
        R"(wb1cellget(1,1,1,"Value",2))",
        R"(wb1cellset(1,1,1,"Value"))",
        R"(wb1cellset(1,1,1,"Font","Bold",1,2))",
    };
    for (const QString& statement : tooFewOrMany)
        QTest::newRow(qPrintable(statement)) << statement << count;
    // These forms take the sheet by number; a text in its place is reported as an error in
    // argument 1.
    QTest::newRow("sheet form with a name") << R"(wb1sht("First","Activate"))" << first;
    QTest::newRow("sheet get with a name") << R"(wb1shtget("First","Name"))" << first;
    QTest::newRow("sheet set with a name") << R"(wb1shtset("x","Name","y"))" << first;
    QTest::newRow("missing workbook") << R"(wb2("open","/no/such/book.xlsx"))" << QStringLiteral(" 文件路径不正确");
    // Without the spaces around the comma the whole text counts as the path, and no such file
    // exists. Data functions run after initTestCase, so fixture_ is already set.
    QTest::newRow("passwords joined by bare commas")
        << QStringLiteral(R"(wb2("open","%1,pw"))").arg(fixture_) << QStringLiteral(" 文件路径不正确");
    QTest::newRow("unknown mode") << R"(excelcall("hidden"))"
                                  << QStringLiteral(" 参数visible显示excel窗体,invisible不显示窗体");
}

void SpreadsheetForms::errorMessages() {
    QFETCH(QString, statement);
    QFETCH(QString, message);
    // The statement goes on the third line, which is the line number the expected error names.
    // Both values are filled in by one arg call, so a percent sign in the path cannot be taken for
    // a placeholder.
    const ScriptResult result =
        run(QStringLiteral("excelcall(\"invisible\")\nwb1(\"open\",\"%1\")\n%2\nprintf(\"not reached\")\n")
                .arg(fixture_, statement));
    QCOMPARE(PlainErrors(result), QStringList{QStringLiteral("第3行有误：") + statement + message});
    // An empty list shows that the error stopped the script before its last line.
    QVERIFY(result.printed.isEmpty());
}

QTEST_GUILESS_MAIN(SpreadsheetForms)
#include "tst_spreadsheetforms.moc"
