// The three term chains: which store answers a name, conversions between the value types, and what a
// term that no test recognises gives in each context.
#include "evalcontext.h"
#include "expr/termvalues.h"

#include <QtTest>

class TermValues : public QObject {
    Q_OBJECT
private slots:
    void init();
    void contexts_data();
    void contexts();
    void unknownTermInStringContextIsReported_data();
    void unknownTermInStringContextIsReported();

private:
    EvalContext eval_;
};

void TermValues::init() {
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
    QTest::newRow("double variable") << "half" << "2.5" << 2 << 2.5;
    QTest::newRow("negative double truncates toward zero") << "neg" << "-2.9" << -2 << -2.9;
    QTest::newRow("integer variable") << "seven" << "7" << 7 << 7.0;
    QTest::newRow("numeric string") << "answer" << "42" << 42 << 42.0;
    QTest::newRow("non-numeric string") << "mixed" << "4x2" << 0 << 0.0;
    QTest::newRow("string and integer store") << "x" << "abc" << 3 << 3.0;
    QTest::newRow("all three stores") << "all" << "text" << 1 << 2.5;
    QTest::newRow("quoted literal") << "\"12\"" << "12" << 0 << 0.0;
    QTest::newRow("decimal literal") << "-3.75" << "-3.75" << -3 << -3.75;
}

void TermValues::contexts() {
    QFETCH(QString, term);
    QFETCH(QString, text);
    QFETCH(int, integer);
    QFETCH(double, real);
    QCOMPARE(IntValue(eval_.context, term), integer);
    QCOMPARE(DoubleValue(eval_.context, term), real);
    QCOMPARE(eval_.errors(), QStringList());
    QCOMPARE(StringValue(eval_.context, term), text);
    QCOMPARE(eval_.errors(), QStringList());
}

// In the numeric contexts the same terms are silently 0.
void TermValues::unknownTermInStringContextIsReported_data() {
    QTest::addColumn<QString>("term");
    QTest::newRow("undefined name") << "nothing";
    QTest::newRow("integer-only function") << "strlen(x)";
    QTest::newRow("string function in wrong case") << "STRMID(x,1)";
    QTest::newRow("list-only function") << "filelist(a,b)";
}

void TermValues::unknownTermInStringContextIsReported() {
    QFETCH(QString, term);
    QCOMPARE(IntValue(eval_.context, term), 0);
    QCOMPARE(DoubleValue(eval_.context, term), 0.0);
    QCOMPARE(eval_.errors(), QStringList());
    QCOMPARE(StringValue(eval_.context, term), term);
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：" + term + " string参数不正确"});
}

QTEST_APPLESS_MAIN(TermValues)
#include "tst_termvalues.moc"
