// What the spreadsheet forms decide before any office is involved: how script values become automation
// values, and the forms' answers while there is no application. No office is started here.
#include "builtins/excel/automationobject.h"
#include "builtins/excel/automationvalues.h"
#include "builtins/excel/spreadsheetforms.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"

#include <QColor>
#include <QtTest>

// Calls the conversion functions directly with texts as a script would hold them, and runs
// one-statement scripts to compare their error lines. The conversions are checked for type as well
// as value, since the type decides what an automation call receives. The script cases run without
// a successful excelcall before them, so they show which forms report the missing application and
// which stay silent. Cases that depend on the build skip themselves where they do not apply. All
// cases share one harness, so a case that puts something into its context has to take it out
// again.
class SpreadsheetValues : public QObject {
    Q_OBJECT
private slots:
    void typedValues_data();
    void typedValues();
    void colourOrInteger_data();
    void colourOrInteger();
    void methodArguments();
    void formsBeforeExcelcall_data();
    void formsBeforeExcelcall();
    void unknownModeWithoutApplication();
    void objectFormsNeverReport();
    void pageFormIsNoForm();
    void formsOfAProgramWithoutServer();

private:
    ScriptHarness harness_;
};

// Digits with an optional minus become an integer, and digits after a point make a double.
// Everything else stays text: "5." has no digit after its point and is kept as written, while
// "007" loses its zeros and becomes 7.
void SpreadsheetValues::typedValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("integer") << "12" << QVariant(12);
    QTest::newRow("negative integer") << "-3" << QVariant(-3);
    QTest::newRow("leading zeros") << "007" << QVariant(7);
    QTest::newRow("decimal") << "1.5" << QVariant(1.5);
    QTest::newRow("decimal without integer part") << ".25" << QVariant(0.25);
    QTest::newRow("text with digits") << "007x" << QVariant(QStringLiteral("007x"));
    QTest::newRow("trailing point") << "5." << QVariant(QStringLiteral("5."));
    QTest::newRow("empty") << "" << QVariant(QString());
}

void SpreadsheetValues::typedValues() {
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QVariant typed = TypedValue(text);
    // The type is compared first because QVariant's own comparison may convert between types, and
    // the number 12 could then pass for the text "12".
    QCOMPARE(typed.userType(), value.userType());
    QCOMPARE(typed, value);
}

void SpreadsheetValues::colourOrInteger_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("red") << "Color"
                         << "255,0,0" << QVariant(QColor(255, 0, 0));
    QTest::newRow("any letter case") << "COLOR"
                                     << "0,128,255" << QVariant(QColor(0, 128, 255));
    QTest::newRow("missing parts are 0") << "color"
                                         << "10" << QVariant(QColor(10, 0, 0));
    QTest::newRow("parts beyond the third ignored") << "color"
                                                    << "1,2,3,4" << QVariant(QColor(1, 2, 3));
    // A part above 255 makes the QColor invalid, but the result is still a QColor and not an
    // integer or a text.
    QTest::newRow("out of range: no colour") << "color"
                                             << "300,0,0" << QVariant(QColor());
    QTest::newRow("other property: integer") << "Bold"
                                             << "1" << QVariant(1);
    // Any property other than the colour is read as an integer, so a text that is no number gives
    // 0 and is not passed on as text.
    QTest::newRow("other property, not a number") << "Size"
                                                  << "big" << QVariant(0);
}

void SpreadsheetValues::colourOrInteger() {
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QVariant converted = ColourOrInteger(property, text);
    QCOMPARE(converted.userType(), value.userType());
    QCOMPARE(converted, value);
}

void SpreadsheetValues::methodArguments() {
    RunContext& context = harness_.thread->context();
    // No script is started in this case, so the running flag is set by hand.
    context.running = true;
    // Gives the bare word kept a variable to refer to. The bare word text has none and therefore
    // stays a text.
    context.variantVars.insert("kept", QVariant(42));
    // The last argument lists the object forms accepted here: range and cell, but not sheet. That
    // is why wb1cellvar is evaluated to an empty value and wb1shtvar is handed on as plain text.
    const QVariantList list = MethodArguments(
        context, {"5", "\"5\"", " -2 ", "1.5", "kept", "text", R"(wb1cellvar(1,1,1))", R"(wb1shtvar(1))"},
        {&kWbRangeVarFunction, &kWbCellVarFunction});
    // The harness is shared, so the variable must not stay behind for later cases.
    context.variantVars.clear();
    QCOMPARE(list.size(), 8);
    QCOMPARE(list[0], QVariant(5));                   // bare 5: an integer
    QCOMPARE(list[1], QVariant(QStringLiteral("5"))); // "5": the text 5
    // The spaces around -2 do not turn it into a text.
    QCOMPARE(list[2].userType(), static_cast<int>(QMetaType::Int));
    QCOMPARE(list[3], QVariant(1.5));
    QCOMPARE(list[4], QVariant(42)); // a variant variable's own value
    QCOMPARE(list[5].userType(), static_cast<int>(QMetaType::QString));
    QVERIFY(!list[6].isValid()); // an accepted object form with no workbook behind it: empty
    QCOMPARE(list[7].userType(), static_cast<int>(QMetaType::QString)); // not accepted here: a text
}

void SpreadsheetValues::formsBeforeExcelcall_data() {
    QTest::addColumn<QString>("statement");
    for (const char* statement :
         {R"(excelset("Visible",1))", "excelquit()", R"(wb1("close"))", R"(wb2("open","x.xlsx"))",
          R"(wb3shts("Count"))", R"(wb1sht(1,"Activate"))", R"(wb1shtget(1,"Name"))", R"(wb1shtset(1,"Name","x"))",
          R"(wb2range(1,"A1","Select"))", R"(wb1rangeget(1,"A1","Value"))", R"(wb1rangeset(1,"A1","Value",1))",
          R"(wb1cell(1,1,1,"Select"))", R"(wb1cellget(1,1,1,"Value"))", R"(wb1cellset(1,1,1,"Value",1))"})
        QTest::newRow(statement) << QString::fromUtf8(statement);
}

void SpreadsheetValues::formsBeforeExcelcall() {
    if (!AutomationServerBuilt()) QSKIP("built without the spreadsheet server");
    QFETCH(QString, statement);
    // The form stands on the right of an assignment, yet the expected error quotes only the form
    // itself and not the whole line.
    const ScriptResult result = harness_.run(QStringLiteral("int v = %1\n").arg(statement));
    QCOMPARE(PlainErrors(result),
             QStringList{QStringLiteral("第1行有误：") + statement + " excel调用失败,excelcall未执行"});
}

void SpreadsheetValues::unknownModeWithoutApplication() {
    if (!AutomationServerBuilt()) QSKIP("built without the spreadsheet server");
    const ScriptResult result = harness_.run(R"(excelcall("hidden"))");
    // Two errors in this order: the mode is refused, and then the call fails because there is
    // still no application. With an application already running, the same statement gives only the
    // first.
    QCOMPARE(
        PlainErrors(result),
        QStringList({QStringLiteral("第1行有误：excelcall(\"hidden\") 参数visible显示excel窗体,invisible不显示窗体"),
                     QStringLiteral("第1行有误：excelcall(\"hidden\") excel调用失败")}));
}

void SpreadsheetValues::objectFormsNeverReport() {
    // Unlike the forms in formsBeforeExcelcall, the object forms give no error without an
    // application, not even wb1cellvar(1,2) with its missing argument. The printed done shows that
    // the script ran to its end.
    const ScriptResult result = harness_.run(R"(var a = wb1shtvar(1)
var b = wb2rangevar(1,"A1")
var c = wb3cellvar(1,2,3)
var d = wb1cellvar(1,2)
var e = 5
printf("done")
)");
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(result.printed, QStringList({"done"}));
}

void SpreadsheetValues::pageFormIsNoForm() {
    // The wb1 prefix alone does not make a form: an unknown name after it is reported as such, not
    // as a missing excelcall. This holds with or without the server, so the case has no skip.
    const ScriptResult result = harness_.run("wb1page(1)");
    QCOMPARE(PlainErrors(result), QStringList{QStringLiteral("第1行有误：wb1page(1) 不存在该指令模式")});
}

void SpreadsheetValues::formsOfAProgramWithoutServer() {
    // The reverse of the other skips: this answer exists only in a build without the server.
    if (AutomationServerBuilt()) QSKIP("built with the spreadsheet server");
    const ScriptResult result = harness_.run(R"(excelcall("invisible"))");
    QCOMPARE(PlainErrors(result), QStringList{QStringLiteral("第1行有误：excelcall(\"invisible\") 该功能尚未实现")});
}

QTEST_GUILESS_MAIN(SpreadsheetValues)
#include "tst_spreadsheetvalues.moc"
