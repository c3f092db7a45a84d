// The three term chains: which store answers a name, conversions between the value types, and what a
// term that no test recognises gives in each context.
#include "evalcontext.h"
#include "exec/dispatch.h"
#include "expr/listexpression.h"
#include "expr/termvalues.h"
#include "expr/variantexpression.h"

#include <QtTest>

// Checks integer, floating-point and string evaluation of single terms, comparing both the value
// and the recorded line errors. Qt Test calls init() before each data row, so every row starts
// from the same variables in the shared eval_. The _data slots fill the tables that the slots of
// the same name fetch from. The last test builds a second context over a small language of its
// own, but reports through eval_'s emitter, so errors are read in the same place.
class TermValues : public QObject {
    Q_OBJECT
private slots:
    void init();
    void contexts_data();
    void contexts();
    void unknownTermInStringContextIsReported_data();
    void unknownTermInStringContextIsReported();
    void unbuiltElementsAreReportedInEveryContext();

private:
    EvalContext eval_;
};

void TermValues::init() {
    // The reset must drop errors as well as variables: each row of the unknown-term test ends with
    // one recorded, and the next row expects none at first.
    eval_.reset();
    auto& c = eval_.context;
    c.doubleVars.insert("half", 2.5);
    c.doubleVars.insert("neg", -2.9);
    c.intVars.insert("seven", 7);
    c.stringVars.insert("answer", "42");
    c.stringVars.insert("mixed", "4x2");
    // One name in several stores: each context has its own order.
    c.stringVars.insert("x", "abc");
    c.intVars.insert("x", 3);
    c.stringVars.insert("all", "text");
    c.intVars.insert("all", 1);
    c.doubleVars.insert("all", 2.5);
}

void TermValues::contexts_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");
    QTest::addColumn<double>("real");
    QTest::newRow("double variable") << "half"
                                     << "2.5" << 2 << 2.5;
    // Floor and rounding would both give -3. The row above cannot tell truncation from floor,
    // since 2.5 gives 2 either way.
    QTest::newRow("negative double truncates toward zero") << "neg"
                                                           << "-2.9" << -2 << -2.9;
    QTest::newRow("integer variable") << "seven"
                                      << "7" << 7 << 7.0;
    QTest::newRow("numeric string") << "answer"
                                    << "42" << 42 << 42.0;
    // A leading digit is not enough: "4x2" gives 0, not 4, and no error.
    QTest::newRow("non-numeric string") << "mixed"
                                        << "4x2" << 0 << 0.0;
    // With no double x, the double context takes the integer 3 rather than the string "abc", which
    // would give 0.
    QTest::newRow("string and integer store") << "x"
                                              << "abc" << 3 << 3.0;
    QTest::newRow("all three stores") << "all"
                                      << "text" << 1 << 2.5;
    // Unlike the variable holding "42", a quoted number is not converted in numeric contexts.
    QTest::newRow("quoted literal") << "\"12\""
                                    << "12" << 0 << 0.0;
    QTest::newRow("decimal literal") << "-3.75"
                                     << "-3.75" << -3 << -3.75;
}

void TermValues::contexts() {
    QFETCH(QString, term);
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(double, real);
    QCOMPARE(IntValue(eval_.context, term), integer);
    QCOMPARE(DoubleValue(eval_.context, term), real);
    // Compared before StringValue runs, so that an error from a numeric context is not taken for
    // one of the string context.
    QCOMPARE(eval_.errors(), QStringList());
    QCOMPARE(StringValue(eval_.context, term), text);
    QCOMPARE(eval_.errors(), QStringList());
}

// In the numeric contexts the same terms are silently 0.
void TermValues::unknownTermInStringContextIsReported_data() {
    QTest::addColumn<QString>("term");
    QTest::newRow("undefined name") << "nothing";
    QTest::newRow("integer-only function") << "strlen(\"\")";
    QTest::newRow("string function in wrong case") << "STRMID(x,1)";
    QTest::newRow("list-only function") << "filelist(a,b)";
}

void TermValues::unknownTermInStringContextIsReported() {
    QFETCH(QString, term);
    QCOMPARE(IntValue(eval_.context, term), 0);
    QCOMPARE(DoubleValue(eval_.context, term), 0.0);
    QCOMPARE(eval_.errors(), QStringList());
    // The string context hands the term back unchanged besides reporting it. It comes last because
    // its error would spoil the empty list expected above.
    QCOMPARE(StringValue(eval_.context, term), term);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：" + term + " string参数不正确"});
}

namespace {
// A language whose elements are declared but not built: none has a handler.
constexpr ValueFunctionForm kUnbuiltEverywhere = ValueFunctionForm("later", R"(^later\((.*)\)$)", "later(")
                                                     .inFamilies(IntCallFamily | StringCallFamily)
                                                     .servesIn(InText | InInteger | InDouble);
constexpr ValueFunctionForm kUnbuiltList =
    ValueFunctionForm("laterlist", R"(^laterlist\((.+)\)$)", "laterlist(").servesIn(InList);
// The pattern accepts an empty argument, so laterobject() matches; laterlist needs at least one
// character.
constexpr ValueFunctionForm kUnbuiltObject =
    ValueFunctionForm("laterobject", R"(^laterobject\((.*)\)$)", "laterobject(").servesIn(InVariant);
constexpr SpecialVariable kUnbuiltVariable = SpecialVariable("var_later").servesIn(InText | InInteger | InDouble);
// Spelled like the value function: later(1) is a statement when dispatched and a term when
// evaluated.
constexpr StatementForm kUnbuiltStatement = StatementForm("later").startsWith("later(").pattern(R"(^later\((.+)\)$)");
} // namespace

// A declared element without its implementation never answers as if it worked: whatever the context, it
// is a line error that names it (a question that was never asked must not read as "yes").
void TermValues::unbuiltElementsAreReportedInEveryContext() {
    const Language language({&kUnbuiltStatement}, {&kUnbuiltEverywhere, &kUnbuiltList, &kUnbuiltObject},
                            {&kUnbuiltVariable});
    RunContext context(eval_.desktop, eval_.emitter, language);
    // Also prepares the next case: the list is emptied because exactly one error is expected each
    // time, and running is set again.
    const auto expectOneError = [&](const QString& text) {
        QCOMPARE(eval_.errors(), QStringList{"第1行有误：" + text + " 该功能尚未实现"});
        eval_.emitter.errors.clear();
        context.running = true;
    };
    context.running = true;
    // An unbuilt element gives an empty string, where an unknown term would give its own text.
    QCOMPARE(StringValue(context, "later(1)"), QString());
    expectOneError("later(1)");
    QCOMPARE(IntValue(context, "later(1)"), 0);
    expectOneError("later(1)");
    QCOMPARE(DoubleValue(context, "later(1)"), 0.0);
    expectOneError("later(1)");
    QCOMPARE(IntValue(context, "var_later"), 0);
    expectOneError("var_later");
    QVERIFY(EvalListExpression(context, "laterlist(a)").isEmpty());
    expectOneError("laterlist(a)");
    QVERIFY(!EvalVariantExpression(context, "laterobject()").isValid());
    expectOneError("laterobject()");
    // A dispatched statement has no value to compare here, so the error alone is checked.
    DispatchStatement(context, "later(1)");
    expectOneError("later(1)");
}

QTEST_APPLESS_MAIN(TermValues)
#include "tst_termvalues.moc"
