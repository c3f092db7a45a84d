// The instruction thread: brace check, label stripping, the order of the statement table, the line
// error, the step signal and stopping a run.
#include "exec/bracecheck.h"
#include "exec/dispatch.h"
#include "exec/labels.h"
#include "exec/language.h"
#include "exec/preparation.h"
#include "exec/threadruns.h"
#include "runtime/runcontext.h"
#include "support/plainbracecheck.h"
#include "support/scriptharness.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <thread>

namespace {

// Writes each error as index:text in the order given, so that a comparison also fixes which error
// comes first.
QString describe(const QList<BraceError>& errors) {
    QStringList parts;
    for (const BraceError& e : errors)
        parts << QString::number(e.statementIndex) + ":" + e.text;
    return parts.join('|');
}

} // namespace

class Interpreter : public QObject {
    Q_OBJECT
private slots:
    void braceCheck_data();
    void braceCheck();
    void braceCheckAgreesWithPlainScans();
    void thousandsOfBraces();
    void labels_data();
    void labels();
    void statementTableOrder_data();
    void statementTableOrder();
    void unrecognisedStatements_data();
    void unrecognisedStatements();
    void stepSignals();
    void errorEndsTheRun();
    void stopRequestEndsStartDelay();
    void variablesDoNotSurviveARun();
    void startWhileTheLastRunEnds();
};

void Interpreter::braceCheck_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("errors");
    QTest::newRow("balanced") << QStringList{"a", "{", "{", "}", "}"} << "";
    QTest::newRow("lone open") << QStringList{"{"} << "0:{ 没有对应的 }";
    QTest::newRow("close first") << QStringList{"}", "x"} << "0:} 没有对应的 {";
    // An unmatched { is listed before an unmatched }, although the } stands earlier in the list.
    QTest::newRow("both passes") << QStringList{"}", "{"} << "1:{ 没有对应的 }|0:} 没有对应的 {";
    QTest::newRow("first open reported") << QStringList{"{", "{", "}"} << "0:{ 没有对应的 }";
    // Statements 2 and 3 both lack a partner, but only the last of them is reported.
    QTest::newRow("last close reported") << QStringList{"{", "}", "}", "}"} << "3:} 没有对应的 {";
    // A labelled brace is checked, but only raw braces count as partners.
    QTest::newRow("labelled open") << QStringList{"L: {", "}"} << "1:} 没有对应的 {";
    // The raw } at 2 pairs with the raw { at 1. The } at 3 is left with only the labelled brace,
    // which does not count as its partner, while that labelled brace itself is satisfied.
    QTest::newRow("labelled pair") << QStringList{"L: {", "{", "}", "}"} << "3:} 没有对应的 {";
    // The label is cut here even though a parenthesis comes before the colon, so the statement is
    // checked as a bare }.
    QTest::newRow("label with paren") << QStringList{"f(x): }"} << "0:} 没有对应的 {";
}

void Interpreter::braceCheck() {
    QFETCH(QStringList, statements);
    QFETCH(QString, errors);
    QCOMPARE(describe(CheckBraces(statements)), errors);
}

// Compares the check with the plain version from support on random lists of up to 11 statements.
// Seed 7 is fixed, so a failing list comes up again on the next run.
void Interpreter::braceCheckAgreesWithPlainScans() {
    const QStringList pieces{"{", "}", "a", "x: {", "y: }", "{", "}"};
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QStringList s;
        const int n = random.bounded(12);
        for (int i = 0; i < n; ++i)
            s << pieces[random.bounded(pieces.size())];
        QCOMPARE(describe(CheckBraces(s)), describe(PlainBraceCheck(s)));
    }
}

void Interpreter::thousandsOfBraces() {
    QStringList s;
    for (int i = 0; i < 20000; ++i)
        s << "{";
    for (int i = 0; i < 19999; ++i)
        s << "}";
    QCOMPARE(describe(CheckBraces(s)), QStringLiteral("0:{ 没有对应的 }"));
    ScriptHarness harness;
    const ScriptResult r = harness.run(s.join('\n'));
    QCOMPARE(r.errors, QStringList{"第1行有误：{ 没有对应的 }"});
}

// The second column is what StripLabel leaves, the third what the brace check looks at. In these
// rows the two cuts differ only where a parenthesis stands before an unquoted colon.
void Interpreter::labels_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("strippedForBraces");
    QTest::newRow("plain") << "printf(1)"
                           << "printf(1)"
                           << "printf(1)";
    QTest::newRow("label") << "start: printf(1)"
                           << "printf(1)"
                           << "printf(1)";
    QTest::newRow("label alone") << "start:"
                                 << ""
                                 << "";
    QTest::newRow("last colon wins") << "a:b: x"
                                     << "x"
                                     << "x";
    QTest::newRow("colon inside call") << R"(printf("a:b"))"
                                       << R"(printf("a:b"))"
                                       << R"(printf("a:b"))";
    QTest::newRow("paren before colon") << "f(x): }"
                                        << "f(x): }"
                                        << "}";
    // The cut after the last colon leaves 00), which is no brace, so the brace check passes over
    // this statement; StripLabel keeps the whole call.
    QTest::newRow("timing argument") << "timing(12:00:00)"
                                     << "timing(12:00:00)"
                                     << "00)";
}

void Interpreter::labels() {
    QFETCH(QString, statement);
    QFETCH(QString, stripped);
    QFETCH(QString, strippedForBraces);
    QCOMPARE(StripLabel(statement), stripped);
    QCOMPARE(StripLabelForBraceCheck(statement), strippedForBraces);
}

void Interpreter::statementTableOrder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("patternIndex");
    QTest::newRow("var") << "var v = 1" << 1 << 0;
    QTest::newRow("string") << R"(string s="x")" << 2 << 0;
    QTest::newRow("int") << "int x = 1" << 3 << 0;
    QTest::newRow("int without blank is assignment") << "intx = 1" << 9 << 0;
    QTest::newRow("double") << "double d = 1.5" << 4 << 0;
    QTest::newRow("strlist") << "strlist l = NULL" << 5 << 0;
    QTest::newRow("strlistappend") << "strlistappend(l, 1)" << 6 << 0;
    QTest::newRow("strlistremoveat") << "strlistremoveat(l, 1)" << 7 << 0;
    QTest::newRow("strlistremove") << "strlistremove(l, 1)" << 8 << 0;
    QTest::newRow("assignment") << "x = 1" << 9 << 0;
    QTest::newRow("assignment before if") << "if = 1" << 9 << 0;
    QTest::newRow("post increment") << "x++" << 10 << 0;
    QTest::newRow("pre increment") << "++x" << 10 << 1;
    QTest::newRow("post decrement") << "x--" << 10 << 2;
    QTest::newRow("pre decrement") << "--x" << 10 << 3;
    QTest::newRow("if") << "if(x==1)" << 13 << 0;
    QTest::newRow("else") << "else" << 14 << 0;
    QTest::newRow("goto") << "goto start" << 15 << 0;
    QTest::newRow("msleep") << "msleep(10)" << 16 << 0;
    QTest::newRow("timing") << R"(timing("12:00:00"))" << 17 << 0;
    QTest::newRow("for") << "for(int i=0;i<3;i++)" << 18 << 0;
    QTest::newRow("loop") << "loop(3)" << 19 << 0;
    QTest::newRow("while") << "while(1)" << 20 << 0;
    QTest::newRow("break") << "break" << 21 << 0;
    QTest::newRow("return") << "return" << 22 << 0;
    QTest::newRow("block end") << "}" << 23 << 0;
    QTest::newRow("printf") << "printf()" << 24 << 0;
    QTest::newRow("clipboard") << "clipboard()" << 25 << 0;
    QTest::newRow("mouse") << "mouse(1,2)" << 26 << 0;
    QTest::newRow("keyboard") << R"(keyboard("a"))" << 27 << 0;
    QTest::newRow("keyboarddown") << R"(keyboarddown("a"))" << 27 << 1;
    QTest::newRow("keyboardup") << R"(keyboardup("a"))" << 27 << 2;
    QTest::newRow("typetext") << R"(typetext("a"))" << 28 << 0;
    QTest::newRow("file") << "filecopy(a,b)" << 29 << 0;
    QTest::newRow("folder") << "foldercreate(a)" << 30 << 0;
    QTest::newRow("httpopen") << "httpopen(a)" << 31 << 0;
    QTest::newRow("shutdown") << "shutdown(a)" << 32 << 0;
    QTest::newRow("refresh") << "refresh(1)" << 33 << 0;
    QTest::newRow("cmd") << "cmd(a)" << 34 << 0;
    QTest::newRow("endprocess") << "endprocess(a)" << 35 << 0;
    QTest::newRow("showwindow") << "showwindow(a)" << 36 << 0;
    QTest::newRow("recognise") << "recognise(a)" << 37 << 0;
    QTest::newRow("captrue") << "captrue(a)" << 38 << 0;
    QTest::newRow("getbmpchar") << "getbmpchar(a)" << 39 << 0;
    QTest::newRow("block start") << "{" << 40 << 0;
    QTest::newRow("printf with increment is increment") << "printf(x)++" << 10 << 0;
    QTest::newRow("upper case keyword") << "PRINTF(1)" << 41 << 0;
    QTest::newRow("blank before paren") << "printf (1)" << 41 << 0;
    QTest::newRow("goto without blank") << "gotox" << 41 << 0;
    QTest::newRow("declaration without value") << "int x" << 41 << 0;
    QTest::newRow("empty") << "" << 41 << 0;
    QTest::newRow("file with tail") << "fileread(a)x" << 41 << 0;
}

void Interpreter::statementTableOrder() {
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, patternIndex);
    // Rows are numbered by their place in the language's order; 41 is "no form matches".
    StatementMatch match;
    const Language& language = TheLanguage();
    const StatementForm* found = language.matchStatement(text, match);
    const auto& forms = language.statements();
    const int number = found ? int(std::find(forms.begin(), forms.end(), found) - forms.begin()) + 1 : 41;
    QCOMPARE(number, row);
    if (found) QCOMPARE(match.patternIndex, patternIndex);
}

void Interpreter::unrecognisedStatements_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown") << "printf(1)\nfoo"
                             << "第2行有误：foo 不存在该指令模式";
    QTest::newRow("full-width semicolon") << "printf(1)；"
                                          << "第1行有误：printf(1)； 必须以英文分号结尾";
    QTest::newRow("full-width parenthesis") << "printf（1）"
                                            << "第1行有误：printf（1） 必须使用英文括号";
    QTest::newRow("label alone") << "start:"
                                 << "第1行有误： 不存在该指令模式";
    QTest::newRow("define after statement") << "x\n#define A 1"
                                            << "第1行有误：x 不存在该指令模式";
}

void Interpreter::unrecognisedStatements() {
    QFETCH(QString, script);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult r = harness.run(script);
    QCOMPARE(r.errors, QStringList{error});
}

void Interpreter::stepSignals() {
    // A loop of about half a second: the count comes at the start, then at most every 50 ms, each time the
    // number of statements completed when it is sent.
    ScriptHarness harness;
    QElapsedTimer clock;
    QList<qint64> times;
    QList<int> counted;
    QObject guard;
    QObject::connect(
        harness.thread.get(), &QInstructionThread::Signal_StepNum, &guard,
        [&](int steps) {
            times.append(clock.elapsed());
            counted.append(harness.thread->context().state.stepCount);
        },
        Qt::DirectConnection);
    clock.start();
    const ScriptResult r = harness.run("int i = 0\nwhile(i < 250)\n{\ni++\nmsleep(2)\n}");
    const qint64 lasted = clock.elapsed();
    QVERIFY(r.errors.isEmpty());
    QCOMPARE(r.stepSignals.first(), 0);
    QVERIFY2(r.stepSignals.size() >= 3, qPrintable(QString::number(r.stepSignals.size())));
    QVERIFY(r.stepSignals.size() <= lasted / QInstructionThread::kStepSignalMs + 1);
    for (int k = 1; k < r.stepSignals.size(); ++k) {
        QCOMPARE(r.stepSignals[k], counted[k]); // the count as it stood
        QVERIFY(r.stepSignals[k] > r.stepSignals[k - 1]);
        QVERIFY2(times[k] - times[k - 1] >= QInstructionThread::kStepSignalMs - 1,
                 qPrintable(QString::number(times[k] - times[k - 1])));
    }
}

void Interpreter::errorEndsTheRun() {
    ScriptHarness harness;
    harness.thread->setFileRunMode(true);
    const ScriptResult r = harness.run("printf(\"a\")\nbad\nprintf(\"b\")");
    QCOMPARE(r.printed, QStringList{"a"});
    QCOMPARE(r.errors, QStringList{"第2行有误：bad 不存在该指令模式"});
    QCOMPARE(r.lineErrors.first().statementIndex, 1);
    QCOMPARE(r.lineErrors.first().message, QStringLiteral("bad 不存在该指令模式"));
    QVERIFY(!harness.thread->running());
}

void Interpreter::stopRequestEndsStartDelay() {
    ScriptHarness harness;
    harness.thread->setStartDelay(60000);
    QStringList printed;
    QObject::connect(harness.thread.get(), &QInstructionThread::Signal_Printf,
                     [&] { printed << harness.thread->takeOutput().lines; });
    harness.thread->prepareRun(PrepareInstructions("printf(1)"));
    harness.thread->start();
    QTest::qWait(50);
    harness.thread->requestStop();
    QVERIFY(harness.thread->wait(5000));
    QCoreApplication::processEvents();
    QVERIFY(printed.isEmpty());
}

void Interpreter::variablesDoNotSurviveARun() {
    ScriptHarness harness;
    RunContext& context = harness.thread->context();
    // The variables are planted from outside, as if an earlier run had left them; the test does
    // not fix whether they are cleared before or after the statements.
    context.intVars.insert("x", 1);
    context.stringVars.insert("s", "t");
    context.listVars.insert("l", {"a"});
    harness.run("printf(1)");
    QVERIFY(context.intVars.isEmpty());
    QVERIFY(context.stringVars.isEmpty());
    QVERIFY(context.listVars.isEmpty());
    QCOMPARE(context.state.currentStatement, 0);
}

void Interpreter::startWhileTheLastRunEnds() {
    // A run started just as the previous one passes its last statement must still run.
    ScriptHarness harness;
    QInstructionThread& thread = *harness.thread;
    // The count is raised on the instruction thread and read here, hence the atomic.
    std::atomic<int> printed{0};
    // guard is the context of the connection. Declared after the harness, it is destroyed first,
    // which cuts the connection before the counter and the thread go.
    QObject guard;
    // A direct connection counts inside the emitting thread, so nothing depends on an event loop
    // here and the count is complete once wait returns. Lines are counted, not signals, since one
    // takeOutput may hold several.
    QObject::connect(
        &thread, &QInstructionThread::Signal_Printf, &guard, [&] { printed += thread.takeOutput().lines.size(); },
        Qt::DirectConnection);
    // The span between the last statement and the end of the thread is short, so many rounds are
    // needed to meet it.
    for (int round = 0; round < 50; ++round) {
        printed = 0;
        BeginRun(thread, "printf(\"x\")");
        while (thread.isRunning() && !thread.isEnding())
            std::this_thread::yield();
        BeginRun(thread, "printf(\"y\")");
        QVERIFY(thread.wait(5000));
        // x and y, one line each: a start that got lost in the ending run would leave 1.
        QCOMPARE(printed.load(), 2);
    }
}

QTEST_GUILESS_MAIN(Interpreter)
#include "tst_interpreter.moc"
