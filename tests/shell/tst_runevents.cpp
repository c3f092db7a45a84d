// What a run says about itself as values (its line error, the view of its variables) and how the window words
// the error.
#include "runtime/runevents.h"
#include "runtime/variablestore.h"
#include "runtime/variablesview.h"
#include "shell/statusline.h"

#include <QtTest>

// Checks what a run reports as plain values: a line error as terminal text and as window HTML, and
// the variable view as ordered, printable rows. Qt Test runs lineError once for each row that
// lineError_data adds. The two variable tests build stores over one VariableTable, fill them and
// read everything back through ViewOfVariables.
class RunEvents : public QObject {
    Q_OBJECT
private slots:
    void lineError_data();
    void lineError();
    void variablesView();
    void longValuesAreCut();
};

// The index counts statements from 0 and the wording counts from 1, so index 41 must read 第42行.
void RunEvents::lineError_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("first") << 0 << "foo 不存在该指令模式"
                           << "第1行有误：foo 不存在该指令模式"
                           << "<span style=\"color:red;\">第1行有误：foo 不存在该指令模式</span>";
    QTest::newRow("less-than escaped") << 41 << "if(a<b 不存在该指令模式"
                                       << "第42行有误：if(a<b 不存在该指令模式"
                                       << "<span style=\"color:red;\">第42行有误：if(a&lt;b 不存在该指令模式</span>";
    // In the HTML, > and & stay as they are; the row above shows < becoming &lt;, and only there,
    // not in the plain text.
    QTest::newRow("only less-than") << 2 << "a>b&c"
                                    << "第3行有误：a>b&c"
                                    << "<span style=\"color:red;\">第3行有误：a>b&c</span>";
}

void RunEvents::lineError() {
    QFETCH(int, index);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(QString, html);
    LineError error;
    error.statementIndex = index;
    error.message = message;
    QCOMPARE(error.text(), text); // the terminal's line: no markup
    QCOMPARE(LineErrorHtml(error), html);
}

void RunEvents::variablesView() {
    VariableTable table;
    StringStore strings(table);
    IntStore ints(table);
    DoubleStore doubles(table);
    ListStore lists(table);
    VariantStore variants(table);
    // One name in two stores, and the stores in another order than the view's.
    variants.insert("v", QVariant(QStringLiteral("cell")));
    lists.insert("items", {"a", "b,c", ""});
    doubles.insert("d", 1.0 / 3);
    ints.insert("a", -7);
    strings.insert("a", "x<y");
    strings.insert("empty", QString());
    variants.insert("none", QVariant());
    QStringList shown;
    // Name and value go into one arg call, so a %1 inside a name would not be replaced by the
    // value.
    for (const VariableValue& v : ViewOfVariables(table))
        shown << QStringLiteral("%1 %2=%3").arg(v.store).arg(v.name, v.value);
    // Store numbers rise from strings (0) to variants (4), whatever was inserted first. Variant
    // "v" precedes "none" as inserted, not by alphabet. Quotes keep the item "b,c" apart from two
    // items, and a null string or invalid variant shows nothing after the equals sign.
    QCOMPARE(shown, (QStringList{"0 a=x<y", "0 empty=", "1 a=-7", "2 d=0.333333", "3 items={\"a\",\"b,c\",\"\"}",
                                 "4 v=cell", "4 none="}));
}

void RunEvents::longValuesAreCut() {
    VariableTable table;
    StringStore strings(table);
    ListStore lists(table);
    // Five characters over the limit, so this value must be cut too.
    strings.insert("s", QString(kMaxShownValueChars + 5, QLatin1Char('x')));
    QStringList many;
    for (int i = 0; i < 1000000; ++i) // not written out whole
        many << QStringLiteral("item");
    lists.insert("l", many);
    const VariablesView view = ViewOfVariables(table);
    QCOMPARE(view.size(), 2);
    for (const VariableValue& v : view) {
        QVERIFY(v.cut);
        QCOMPARE(v.value.size(), kMaxShownValueChars);
    }
    // Index 1 is the list, since strings come first; the cut keeps the beginning.
    QVERIFY(view.at(1).value.startsWith(QStringLiteral("{\"item\",\"item\"")));
}

QTEST_GUILESS_MAIN(RunEvents)
#include "tst_runevents.moc"
