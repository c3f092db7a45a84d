// Conditions decided against a fixed set of variables: typed comparisons, containment on texts, truth
// tests, negation, "&&" / "||" chains with their early end, and group reduction.
#include "expr/conditions.h"
#include "support/scriptharness.h"

#include <QtTest>

class Conditions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void decides_data();
    void decides();
    void chainsStopAtTheDecidingPart_data();
    void chainsStopAtTheDecidingPart();
    void hugeConditions();
    void operatorInFrontStillEvaluatesTheSides();

private:
    std::unique_ptr<ScriptHarness> harness_;
    RunContext* context_ = nullptr;
};

void Conditions::init() {
    harness_ = std::make_unique<ScriptHarness>();
    context_ = &harness_->thread->context();
    context_->running = true;
    for (const auto& [name, value] : {std::pair<const char*, int>{"x", 5}, {"z", 0}, {"m", -1}, {"k", 0}})
        context_->intVars.insert(name, value);
    context_->doubleVars.insert("d", 2.5);
    context_->stringVars.insert("s", "hello");
    context_->stringVars.insert("n", "42");
}

void Conditions::decides_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("expected");
    const QList<QPair<const char*, bool>> cases{
        // integers, with and without "!"
        {"x==5", true},
        {"x!=5", false},
        {"x>=5", true},
        {"x>5", false},
        {"!x>=5", false},
        {"!x>5", true},
        {"x<=5", true},
        {"!x<=5", false},
        {"x<6", true},
        {"6>x", true},
        {"x == 5", true},
        {"! x==4", true},
        // bare truth tests
        {"5", true},
        {"0", false},
        {"-1", false},
        {"!0", true},
        {"!5", false},
        {"!-1", false},
        {"x", true},
        {"z", false},
        {"m", false},
        {"!z", true},
        {"!x", false},
        {"!m", false},
        {"d", true},
        // floating point by variable or decimal literal, unless an integer side comes first: d>2 compares 2 with 2
        {"d>2.4", true},
        {"d==2.5", true},
        {"d<2.4", false},
        {"d>2", false},
        {"x>4.5", true},
        {"x==5.0", true},
        // texts: equality and containment
        {"s==\"hello\"", true},
        {"s>=\"ell\"", true},
        {"s>\"hello\"", false},
        {"s<\"say hello\"", true},
        {"!s>\"hello\"", true},
        {"s<=\"hello\"", true},
        {"s>=\"\"", true},
        {"s!=\"Hello\"", true},
        {"s<\"hell\"", false},
        {"\"a\"==\"a\"", true},
        // an integer on one side makes the comparison an integer one
        {"n==42", true},
        {"s==0", true},
        {"42==n", true},
        // an operator character inside a literal gives three parts; an operator at the start gives false
        {"s==\"a>b\"", false},
        {"==5", false},
        {"!==5", false},
        {"x==5==5", false},
        // chains and groups
        {"x==5&&s==\"hello\"", true},
        {"x==5&&z==1", false},
        {"x==1||z==0", true},
        {"x==1||z==1", false},
        {"(x==1)||(x==5)", true},
        {"(x==1)||(s==\"x\")", false},
        {"((x==5||x==1)&&s==\"hello\")||x==0", true},
        {"x==5&&x==5||x==5", false}, // split at "||" only: the first part, holding "&&", is one comparison
        {"x==5&&", true},
        {"x==4&&", false},
        {"&&", false},
        {"||", false},
        {"x==4||", false},
        // a call's argument list counts as a group once "&&" appears
        {"strlen(s)>3", true},
        {"strlen(s)>3&&x==5", false},
        // unbalanced groups are simply false
        {"(x==5||x==1", false},
        {"x==5)||(", false},
        {")(||x==1", false},
    };
    for (const auto& c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << c.second;
}

void Conditions::decides() {
    QFETCH(QString, condition);
    QFETCH(bool, expected);
    QCOMPARE(EvalCondition(*context_, condition), expected);
    QVERIFY(context_->running);
}

// Parts after the one that decides are not evaluated: their increments do not happen.
void Conditions::chainsStopAtTheDecidingPart_data() {
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("k");
    QTest::newRow("and stops at a false part") << "x==1&&k++>0" << false << 0;
    QTest::newRow("or stops at a true part") << "x==5||k++>0" << true << 0;
    QTest::newRow("and goes on after a true part") << "x==5&&k++>0" << true << 1;
    QTest::newRow("or goes on after a false part") << "x==1||k++>5" << false << 1;
}

void Conditions::chainsStopAtTheDecidingPart() {
    QFETCH(QString, condition);
    QFETCH(bool, expected);
    QFETCH(int, k);
    QCOMPARE(EvalCondition(*context_, condition), expected);
    QCOMPARE(context_->intVars.value("k"), k);
}

// An operator at the very start makes the comparison false, but only after both sides were evaluated:
// their errors happen as for any other comparison.
void Conditions::operatorInFrontStillEvaluatesTheSides() {
    QCOMPARE(EvalCondition(*context_, "==x"), false);
    QVERIFY(context_->running);
    QCOMPARE(EvalCondition(*context_, "==abc"), false);
    QVERIFY(!context_->running); // "abc string参数不正确"
}

void Conditions::hugeConditions() {
    QStringList parts;
    for (int i = 0; i < 5000; ++i)
        parts.append(QStringLiteral("x==5"));
    QVERIFY(EvalCondition(*context_, parts.join("&&")));
    QVERIFY(EvalCondition(*context_, "(" + parts.join(")&&(") + ")"));
    QVERIFY(!EvalCondition(*context_, parts.join("&&") + "&&x==4"));
    QVERIFY(context_->running);

    // Nesting beyond the evaluators' bound ends the run with a line error instead of exhausting the stack.
    const QString deep = QString(3000, '(') + "x==5||x==1" + QString(3000, ')');
    QVERIFY(!EvalCondition(*context_, deep));
    QVERIFY(!context_->running);
    QCOMPARE(context_->expressionDepth, 0);
}

QTEST_GUILESS_MAIN(Conditions)
#include "tst_conditions.moc"
