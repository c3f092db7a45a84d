// String expressions: literals, concatenation and removal, line-break terms, character steps.
#include "evalcontext.h"
#include "expr/stringexpression.h"

#include <QtTest>

// Runs EvalStringExpression on script texts and checks the returned text, the recorded line errors
// and, for ++ and --, the variable that was stepped. Plus appends a term to the text built so far
// and minus removes a term's occurrences from it, with number variables first turned into text.
// Before each function and data row init() refills the shared eval_; characterStep() adds its own
// variable v on top.
class StringExpression : public QObject {
    Q_OBJECT
private slots:
    void init();
    void evaluate_data();
    void evaluate();
    void unknownTermsAreReported_data();
    void unknownTermsAreReported();
    void characterStep_data();
    void characterStep();
    void undefinedStepTarget();

private:
    EvalContext eval_;
};

void StringExpression::init() {
    eval_.reset();
    auto& c = eval_.context;
    c.stringVars.insert("a", "A");
    c.stringVars.insert("b", "B");
    c.stringVars.insert("s", "str");
    c.intVars.insert("i", 7);
    c.doubleVars.insert("d", 0.1);
    c.doubleVars.insert("big", 1234567.5);
}

void StringExpression::evaluate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << ""
                           << "";
    // On its own the literal keeps backslash and n as two characters; the next row shows that the
    // same literal as a term of a sum becomes a real line feed.
    QTest::newRow("literal keeps backslash sequence") << "\"\\n\""
                                                      << "\\n";
    QTest::newRow("line feed term") << "\"\"+\"\\n\""
                                    << "\n";
    QTest::newRow("line break terms") << "\"x\"+\"\\r\\n\"+\"y\"+\"\\r\""
                                      << "x\r\ny\r";
    // Minus works on the whole text built so far, here x, CR, LF, y, and not just on the last
    // term.
    QTest::newRow("removing line breaks") << "\"x\"+\"\\r\\n\"+\"y\"-\"\\r\\n\""
                                          << "xy";
    QTest::newRow("sign inside literal") << "s+\"a+b\""
                                         << "stra+b";
    QTest::newRow("two signs inside literal") << "s+\"a--b\""
                                              << "stra--b";
    QTest::newRow("literal of signs") << "s+\"++\""
                                      << "str++";
    QTest::newRow("numbers are text") << "1+2"
                                      << "12";
    // The whole text is taken as one decimal literal, so its minus is not read as a removal sign.
    QTest::newRow("decimal literal") << "-0.5"
                                     << "-0.5";
    QTest::newRow("removal") << "\"abcabc\"-\"b\""
                             << "acac";
    QTest::newRow("removing what is absent") << "\"abc\"-\"x\""
                                             << "abc";
    // Signs and terms are paired in order, so the leading minus goes to b: "A" with "B" removed is
    // still "A". Starting from an empty first term would have given "B".
    QTest::newRow("leading sign shifts") << "-a+b"
                                         << "A";
    // The plus is paired with b, and the extra minus finds no term left to act on.
    QTest::newRow("double sign shifts") << "a+-b"
                                        << "AB";
    QTest::newRow("integer variable") << "i"
                                      << "7";
    QTest::newRow("small double") << "d"
                                  << "0.1";
    QTest::newRow("six significant digits") << "big"
                                            << "1.23457e+06";
    // 7 and 0.1 are joined as texts into 70.1, not added to 7.1.
    QTest::newRow("mixed terms") << "a+\" \"+i+d"
                                 << "A 70.1";
}

void StringExpression::evaluate() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    QCOMPARE(EvalStringExpression(eval_.context, text), value);
    QCOMPARE(eval_.errors(), QStringList());
}

void StringExpression::unknownTermsAreReported_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown name") << "a+zz"
                                  << "Azz"
                                  << "zz string参数不正确";
    // The open quote hides the plus, so the text is not split there and comes back as one unknown
    // term.
    QTest::newRow("unclosed quote") << "\"a+b"
                                    << "\"a+b"
                                    << "\"a+b string参数不正确";
    // A call that is not passed on whole is cut at its signs, also inside its parentheses.
    QTest::newRow("cut call") << "strtoupper(a+b)"
                              << "strtoupper(ab)"
                              << "strtoupper(a string参数不正确";
}

void StringExpression::unknownTermsAreReported() {
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QCOMPARE(EvalStringExpression(eval_.context, text), value);
    QVERIFY(!eval_.errors().isEmpty());
    // Only the first error is compared because a text can hold several unknown pieces: the cut
    // call falls into "strtoupper(a" and "b)".
    QCOMPARE(eval_.errors().first(), "第1行有误：" + error);
}

void StringExpression::characterStep_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("after");
    QTest::newRow("post increment drops the rest") << "abc"
                                                   << "v++"
                                                   << "b";
    QTest::newRow("pre increment") << "a"
                                   << "++v"
                                   << "b";
    QTest::newRow("decrement") << "b"
                               << "v--"
                               << "a";
    QTest::newRow("empty stays empty") << ""
                                       << "v++"
                                       << "";
    // The step works on UTF-8 bytes: é is C3 A9, its first byte becomes C4, and C4 A9 is ĩ; the x
    // after it is dropped.
    QTest::newRow("first byte of a multibyte character") << QString::fromUtf8("éx") << "v++" << QString::fromUtf8("ĩ");
    // Byte 1 steps down to 0, which counts as the end of the text, so the variable becomes empty.
    QTest::newRow("zero byte gives empty text") << QString(QChar(1)) << "--v"
                                                << "";
}

void StringExpression::characterStep() {
    QFETCH(QString, before);
    QFETCH(QString, statement);
    QFETCH(QString, after);
    eval_.context.stringVars.insert("v", before);
    QCOMPARE(EvalStringExpression(eval_.context, statement), after);
    // The step both returns the new text and stores it, so the two must match.
    QCOMPARE(eval_.context.stringVars.value("v"), after);
    QCOMPARE(eval_.errors(), QStringList());
}

void StringExpression::undefinedStepTarget() {
    // Only the string store counts for a character step.
    QCOMPARE(EvalStringExpression(eval_.context, "i++"), QString());
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：i 变量未定义"});
    // The step must not fall back to the integer store, or i would now be 8.
    QCOMPARE(eval_.context.intVars.value("i"), 7);
}

QTEST_APPLESS_MAIN(StringExpression)
#include "tst_stringexpression.moc"
