// Integer and floating-point expressions and their two helpers (the plans' scans and the reference's plain
// ones).
#include "evalcontext.h"
#include "expr/arithmetic.h"
#include "expr/textscan.h"
#include "support/referenceevaluators.h"

#include <QtTest>
#include <climits>
#include <cmath>

// Pins down evaluators that work by rewriting text: a group is solved before the product around
// it, and a product's result goes back into the text before the sums are taken. The data-driven
// slots take an expression and its expected value from their _data partners; the others make
// several calls in a row, where variables and errors can carry over. One EvalContext serves them
// all, refilled by init(). The two scan tests put the same text through the span scan and the
// reference scan and want the same piece from both.
class Arithmetic : public QObject {
    Q_OBJECT
private slots:
    void init();
    void integer_data();
    void integer();
    void floatingPoint_data();
    void floatingPoint();
    void wrapAroundAndTruncation();
    void incrementAndDecrement();
    void divisionByZero();
    void deepNestingIsCapped();
    void longExpressions();
    void firstParenGroup_data();
    void firstParenGroup();
    void firstProductTerm_data();
    void firstProductTerm();

private:
    EvalContext eval_;
};

// Qt Test calls this before each test function and each data row, so a case that changes x or h
// cannot affect the next. The reset has to come first because it clears the variables.
void Arithmetic::init() {
    eval_.reset();
    eval_.context.intVars.insert("x", 5);
    eval_.context.intVars.insert("y", 3);
    eval_.context.doubleVars.insert("h", 2.5);
    eval_.context.stringVars.insert("n", "42");
    eval_.context.doubleVars.insert("third", 1.0 / 3.0);
}

void Arithmetic::integer_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("precedence") << "2+3*4" << 14;
    QTest::newRow("group") << "(2+3)*4" << 20;
    QTest::newRow("left to right") << "10-2-3" << 5;
    QTest::newRow("truncating quotient") << "7/2" << 3;
    QTest::newRow("negative quotient") << "-7/2" << -3;
    QTest::newRow("product chain") << "2*3*4" << 24;
    // A fraction is cut off, not rounded: 3.7 gives 3.
    QTest::newRow("decimal literal") << "3.7" << 3;
    QTest::newRow("decimal term") << "3.7+0" << 3;
    // The two minuses do not merge into a plus: the operand between them is empty and counts as 0,
    // so 5 - 0 - 3 = 2.
    QTest::newRow("subtracting a negative") << "5--3" << 2;
    // The product ends at the minus, as firstProductTerm_data shows: "2*" counts as 0 and the sum
    // 0 - 3 remains, hence -3 and not -6.
    QTest::newRow("product with minus operand") << "2*-3" << -3;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks") << "   " << 0;
    QTest::newRow("variables") << "x*y+1" << 16;
    QTest::newRow("variables in group") << "x * (y + 1)" << 20;
    QTest::newRow("nested groups") << "((((1+2))))*2" << 6;
    // h is 2.5 and loses its fraction before the product: 2 * 2 = 4, where a late truncation would
    // give 5.
    QTest::newRow("double variable truncated") << "h*2" << 4;
    QTest::newRow("numeric string variable") << "n+1" << 43;
    QTest::newRow("unknown word") << "nothing+1" << 1;
    // A parenthesis without a partner stays attached to its operand, which then counts as 0: "(1"
    // + 2 = 2, and below 1 + "2)" = 1.
    QTest::newRow("unclosed group") << "(1+2" << 2;
    QTest::newRow("unopened group") << "1+2)" << 1;
    // An integer literal that does not fit an int counts as 0, unlike one with a decimal point,
    // which wrapAroundAndTruncation expects to become INT_MIN.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0;
}

void Arithmetic::integer() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(EvalIntExpression(eval_.context, text), value);
    // Malformed text, unknown words and oversized literals yield a value silently, so even those
    // rows must report no error.
    QCOMPARE(eval_.errors(), QStringList());
}

void Arithmetic::floatingPoint_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("precedence") << "2+3*4" << 14.0;
    QTest::newRow("quotient") << "-7/2" << -3.5;
    QTest::newRow("quotient written back") << "1/3" << 0.333333;
    // Without a product or a group nothing is written back, so the variable keeps all its digits,
    // unlike 1/3 above.
    QTest::newRow("term keeps full precision") << "third+0" << 1.0 / 3.0;
    // The group becomes the text 0.333333, and three times that is 0.999999.
    QTest::newRow("group written back with six digits") << "(1/3)*3" << 0.999999;
    QTest::newRow("decimal literal") << ".5" << 0.5;
    QTest::newRow("integer variable widened") << "x/2" << 2.5;
    // 2.46913e+06 written back, then split at the exponent's sign: 0 + 6.
    QTest::newRow("exponent form split") << "1234.5*2000" << 6.0;
    QTest::newRow("empty") << "" << 0.0;
}

void Arithmetic::floatingPoint() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, far finer than the
    // six-digit rounding these rows tell apart.
    QCOMPARE(EvalDoubleExpression(eval_.context, text), value);
    QCOMPARE(eval_.errors(), QStringList());
}

void Arithmetic::wrapAroundAndTruncation() {
    QCOMPARE(EvalIntExpression(eval_.context, "2147483647+1"), INT_MIN);
    QCOMPARE(EvalIntExpression(eval_.context, "65536*65536"), 0);
    // The exact result, -2147483649, is one below the smallest int and wraps to the largest.
    QCOMPARE(EvalIntExpression(eval_.context, "0-2147483647-2"), INT_MAX);
    eval_.context.intVars.insert("low", INT_MIN);
    eval_.context.intVars.insert("minusone", -1);
    // The quotient wraps to the smallest integer instead of trapping; its text then falls apart in the
    // sum step ("-" and a number beyond 32 bits), like any written-back minimum.
    QCOMPARE(EvalIntExpression(eval_.context, "low/minusone"), 0);
    QCOMPARE(EvalIntExpression(eval_.context, "low*1"), 0);
    // A lone variable is returned without a trip through text, so the minimum survives here.
    QCOMPARE(EvalIntExpression(eval_.context, "low"), INT_MIN);
    QCOMPARE(EvalIntExpression(eval_.context, "99999999999.5"), INT_MIN);
    QCOMPARE(TruncateToInt(-2.9), -2);
    QCOMPARE(TruncateToInt(std::nan("")), INT_MIN);
    QCOMPARE(eval_.errors(), QStringList());
}

void Arithmetic::incrementAndDecrement() {
    // Both the prefix and the postfix form return the new value and store it, so these calls
    // depend on their order: 5, 6, 7, then back to 6.
    QCOMPARE(EvalIntExpression(eval_.context, "x++"), 6);
    QCOMPARE(EvalIntExpression(eval_.context, "++x"), 7);
    QCOMPARE(EvalIntExpression(eval_.context, "x--"), 6);
    QCOMPARE(eval_.context.intVars.value("x"), 6);
    QCOMPARE(EvalDoubleExpression(eval_.context, "h++"), 3.5);
    QCOMPARE(eval_.errors(), QStringList());
    // Only the evaluator's own store counts: h is no integer, x is no floating-point variable.
    QCOMPARE(EvalIntExpression(eval_.context, "h++"), 0);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：h 变量未定义"});
    eval_.reset();
    QCOMPARE(EvalDoubleExpression(eval_.context, "--x"), 0.0);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：x 变量未定义"});
}

void Arithmetic::divisionByZero() {
    QCOMPARE(EvalIntExpression(eval_.context, "7/0"), 0);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：7/0 除数不能为零"});
    eval_.reset();
    QCOMPARE(EvalIntExpression(eval_.context, "1+1/(2-2)"), 1);
    // The message quotes the rewritten term, since (2-2) has already become 0. The failed quotient
    // counts as 0, which leaves 1 + 0.
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：1/0 除数不能为零"});
    eval_.reset();
    // Floating-point division by zero is no line error; the infinity reaches the caller.
    QVERIFY(std::isinf(EvalDoubleExpression(eval_.context, "1/0")));
    QCOMPARE(eval_.errors(), QStringList());
}

void Arithmetic::deepNestingIsCapped() {
    const QString deep = QString(5000, '(') + "1" + QString(5000, ')');
    EvalIntExpression(eval_.context, deep);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误： 表达式嵌套过深"});
    // The depth counter must be back at 0 after the refusal, or later expressions in the same run
    // would start with less room.
    QCOMPARE(eval_.context.expressionDepth, 0);
    eval_.reset();
    EvalDoubleExpression(eval_.context, "1+" + deep);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误： 表达式嵌套过深"});
    // Nesting that scripts use stays well inside the limit.
    eval_.reset();
    QCOMPARE(EvalIntExpression(eval_.context, QString(50, '(') + "2*3" + QString(50, ')')), 6);
    QCOMPARE(eval_.errors(), QStringList());
}

void Arithmetic::longExpressions() {
    auto repeated = [](int count, const QString& term, QChar op) {
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms.append(term);
        return terms.join(op);
    };
    QCOMPARE(EvalIntExpression(eval_.context, repeated(20000, "1", '+')), 20000);
    QCOMPARE(EvalIntExpression(eval_.context, repeated(3000, "2", '*')), 0); // 2^3000 wraps to 0
    QCOMPARE(EvalIntExpression(eval_.context, repeated(3000, "(1)", '+')), 3000);
}

void Arithmetic::firstParenGroup_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");
    QTest::newRow("simple") << "a(b)c"
                            << "(b)";
    QTest::newRow("outer first") << "(a(b)c)+(d)"
                                 << "(a(b)c)";
    // An opener that never closes is passed over, and the search goes on to the next one that
    // does.
    QTest::newRow("unmatched opener skipped") << "((a)"
                                              << "(a)";
    QTest::newRow("closer before opener") << ")("
                                          << "";
    QTest::newRow("empty group") << "(()"
                                 << "()";
    QTest::newRow("trimmed") << "  (x) "
                             << "(x)";
    QTest::newRow("none") << "abc"
                          << "";
}

void Arithmetic::firstParenGroup() {
    QFETCH(QString, text);
    QFETCH(QString, group);
    const Span found = FirstParenGroupSpan(TextCodes{text});
    QCOMPARE(text.mid(found.begin, found.size()), group);
    QCOMPARE(reference::FirstParenGroup(text), group);
}

void Arithmetic::firstProductTerm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("term");
    QTest::newRow("middle") << "1+2*3-4"
                            << "2*3";
    QTest::newRow("after equals") << "a=b*c"
                                  << "b*c";
    QTest::newRow("minus after operator") << "2*-3"
                                          << "2*";
    // With nothing after the operator there is no term at all, whereas "2*-3" still gives "2*".
    QTest::newRow("operator last") << "2*"
                                   << "";
    QTest::newRow("no product") << "1+2"
                                << "";
    // Taking only the first pair makes chains run left to right: 6/2 becomes 3, then 3/3 is 1.
    QTest::newRow("first of a chain") << "6/2/3"
                                      << "6/2";
    QTest::newRow("ends at semicolon") << "x*y;z"
                                       << "x*y";
}

void Arithmetic::firstProductTerm() {
    QFETCH(QString, text);
    QFETCH(QString, term);
    const Span found = FirstProductTermSpan(TextCodes{text});
    QCOMPARE(text.mid(found.begin, found.size()), term);
    QCOMPARE(reference::FirstProductTerm(text), term);
}

QTEST_APPLESS_MAIN(Arithmetic)
#include "tst_arithmetic.moc"
