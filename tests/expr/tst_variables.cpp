// The variable statements through the statement table: declarations, assignment order, list statements,
// increments, and variables ending with their run.
#include "evalcontext.h"
#include "exec/dispatch.h"
#include "support/scriptharness.h"

#include <QtTest>

// Sends statement texts one by one through DispatchStatement into a shared EvalContext, then reads
// the variable stores, the run state and the collected errors directly. Variables and errors carry
// over between run() calls within a test, so later steps build on earlier ones. The last test
// instead runs whole scripts through ScriptHarness.
class Variables : public QObject {
    Q_OBJECT
private slots:
    void init();
    void listStatements();
    void listRightSides();
    void variantCopies();
    void assignmentPrefersStoresInOrder();
    void undefinedAssignmentEndsTheRunAtOnce();
    void incrementPicksIntegerThenString();
    void variablesEndWithTheRun();

private:
    // Nothing is checked between statements: the remaining ones are dispatched even after an error
    // or an ended run.
    void run(const QStringList& statements) {
        for (const QString& statement : statements)
            DispatchStatement(eval_.context, statement);
    }
    EvalContext eval_;
};

// Qt Test calls this before each test function, which keeps variables and errors of one test out
// of the next.
void Variables::init() {
    eval_.reset();
}

void Variables::listStatements() {
    // The appends give a, b!, a. Index -1 and the absent "zz" change nothing and raise no error,
    // and removing "a" takes only its first occurrence, leaving b!, a.
    run({"string s = \"b\"", "strlist l = NULL", "strlistappend(l, \"a\")", "strlistappend(l, s + \"!\")",
         "strlistappend(l, \"a\")", "strlistremoveat(l, -1)", "strlistremove(l, \"zz\")", "strlistremove(l, \"a\")"});
    QCOMPARE(eval_.errors(), QStringList());
    QCOMPARE(eval_.context.listVars.value("l"), (QStringList{"b!", "a"}));
    run({"strlistremoveat(l, 1)"});
    QCOMPARE(eval_.context.listVars.value("l"), QStringList{"b!"});
    // One element is left, so index 1 is now past the end. Unlike a negative index, that is
    // reported.
    run({"strlistremoveat(l, 1)"});
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：1 超出范围"});
    // Errors accumulate, so the list is emptied for the next comparison to see only its own
    // message.
    eval_.emitter.errors.clear();
    run({"strlistremove(l)"});
    QCOMPARE(eval_.errors(), QStringList{"第1行有误： strlistremove需2个参数"});
}

void Variables::listRightSides() {
    eval_.context.stringVars.insert("s", "str");
    run({"strlist l = {\"a,b\", s, 12}", "strlist e = { }", "strlist n = NULL"});
    QCOMPARE(eval_.errors(), QStringList());
    QCOMPARE(eval_.context.listVars.value("l"), (QStringList{"a,b", "str", "12"}));
    // value() also returns an empty list for an unknown name, so contains() is needed to prove
    // that e was declared.
    QVERIFY(eval_.context.listVars.contains("e") && eval_.context.listVars.value("e").isEmpty());
    run({"l = NULL"});
    QVERIFY(eval_.context.listVars.value("l").isEmpty());
    // Elements are terms, not concatenations.
    run({"strlist c = {s+\"x\"}"});
    QCOMPARE(eval_.errors().value(0), QString("第1行有误：s+\"x\" string参数不正确"));
}

void Variables::variantCopies() {
    eval_.context.variantVars.insert("v", QVariant(5));
    run({"var w = v", "var none = 1"});
    QCOMPARE(eval_.context.variantVars.value("w"), QVariant(5));
    QVERIFY(eval_.context.variantVars.contains("none"));
    // A right side that is no variant variable still declares the name, but with an invalid
    // QVariant and no error. Copying it below replaces the 5 in v.
    QVERIFY(!eval_.context.variantVars.value("none").isValid());
    run({"v = none"});
    QVERIFY(!eval_.context.variantVars.value("v").isValid());
    QCOMPARE(eval_.errors(), QStringList());
}

void Variables::assignmentPrefersStoresInOrder() {
    run({"double a = 1.5", "int a = 5", "string a = \"x\"", "a = 7"});
    // The name a exists as double, integer and string, and the string store takes the 7 as text.
    QCOMPARE(eval_.context.stringVars.value("a"), QString("7"));
    QCOMPARE(eval_.context.intVars.value("a"), 5);
    run({"int b = 1", "double b = 1", "b = b * 3 + 1"});
    // Between integer and double the integer wins: 1 * 3 + 1 gives 4, and the double b keeps 1.
    QCOMPARE(eval_.context.intVars.value("b"), 4);
    QCOMPARE(eval_.context.doubleVars.value("b"), 1.0);
    run({"var a = 1", "a = 9"});
    // Once a variant named a exists, a = 9 no longer reaches the string, which keeps "7".
    QCOMPARE(eval_.context.stringVars.value("a"), QString("7"));
    QCOMPARE(eval_.errors(), QStringList());
}

void Variables::undefinedAssignmentEndsTheRunAtOnce() {
    run({"nope = 1"});
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：nope = 1 变量未定义"});
    QVERIFY(eval_.context.state.endRunNow);
    QVERIFY(!eval_.context.running);
}

void Variables::incrementPicksIntegerThenString() {
    run({"int n = 1", "string n = \"a\"", "string c = \"a\"", "n++", "++n", "c++", "--c"});
    // Both increments go to the integer, 1 to 2 to 3, and the string of the same name stays as it
    // was.
    QCOMPARE(eval_.context.intVars.value("n"), 3);
    QCOMPARE(eval_.context.stringVars.value("n"), QString("a"));
    QCOMPARE(eval_.context.stringVars.value("c"), QString("a"));
    QCOMPARE(eval_.errors(), QStringList());
    run({"q--"});
    QCOMPARE(eval_.errors(), QStringList{"第1行有误：q-- q 变量未定义"});
    QVERIFY(eval_.context.state.endRunNow);
}

void Variables::variablesEndWithTheRun() {
    ScriptHarness harness;
    QCOMPARE(harness.run("int a = 1\nprintf(a)").printed, QStringList{"1"});
    // The same harness is used again, so the error shows that the first script's a did not survive
    // into the second run.
    const ScriptResult second = harness.run("printf(a)");
    QCOMPARE(second.errors.size(), 1);
    QVERIFY(second.errors.first().contains("a string参数不正确"));
}

QTEST_GUILESS_MAIN(Variables)
#include "tst_variables.moc"
