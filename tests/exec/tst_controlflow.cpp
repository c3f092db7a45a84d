// Blocks, loops, jumps, waits and refresh, run as scripts on the recording platform; the stop tests run
// the interpreter on its own thread as the window does.
#include "exec/preparation.h"
#include "runtime/runcontext.h"
#include "support/scriptharness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QtTest>
#include <thread>
#include <unistd.h>

namespace {

QStringList plainErrors(const ScriptResult& result) {
    return result.errors;
}

// The empty case is handled apart because split on an empty string gives a list with one empty
// string, which would never equal the empty list of a run that printed nothing. The bar is the
// separator, so no expected text in the tables may contain one.
QStringList lines(const QString& joined) {
    return joined.isEmpty() ? QStringList() : joined.split('|');
}

// What the kernel counts for one thread of this process: processor time in clock ticks and the times it gave
// the processor up by waiting.
struct ThreadCounters {
    // Both counts run from the start of the thread, so only the difference of two samples says
    // anything about an interval. They start at zero, which is what a thread keeps when its line
    // or row is not found.
    qint64 cpuTicks = 0;
    qint64 voluntarySwitches = 0;
};

// Takes one sample of every thread that can be read, keyed by the thread id as the kernel names
// its directory. Two samples can be matched by that key for threads that live through both.
QMap<QString, ThreadCounters> threadCounters() {
    QMap<QString, ThreadCounters> counters;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        // A thread may end between the listing and the opening of its files; it is then left out
        // of the sample instead of appearing with zeros.
        if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly)) continue;
        // After the name in parentheses: state is field 3, utime and stime fields 14 and 15.
        const QByteArray line = stat.readAll();
        // The name may itself hold spaces or parentheses, so the cut is after the last ')' and the
        // space behind it. The list then begins with field 3, and field n sits at index n - 3: 14
        // at 11 and 15 at 12.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        ThreadCounters c;
        if (fields.size() > 12) c.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong();
        // The match is on the start of the row, so the nonvoluntary_ctxt_switches row is not taken
        // by mistake. The key with its colon is 24 characters long, hence mid(24).
        for (const QByteArray& row : status.readAll().split('\n'))
            if (row.startsWith("voluntary_ctxt_switches:")) c.voluntarySwitches = row.mid(24).trimmed().toLongLong();
        counters.insert(task, c);
    }
    return counters;
}

} // namespace

// Qt Test feeds each slot from the slot of the same name ending in _data, once per row, and every
// test builds its own ScriptHarness, so no variable or instruction list passes from one script to
// the next. Scripts that end by themselves go through harness.run; those that must be stopped or
// watched from outside start the harness's thread directly.
class ControlFlow : public QObject {
    Q_OBJECT
private slots:
    void scripts_data();
    void scripts();
    void refresh_data();
    void refresh();
    void stopEndsRunQuickly_data();
    void stopEndsRunQuickly();
    void whileWithoutBlockYields();
    void timingWaitsForTheClock();
};

// Each script's printf lines ("|" between them) and the line error it ends with.
void ControlFlow::scripts_data() {
    // The values streamed into a row must follow the order of these columns. An empty third value
    // demands a run without errors, not merely one whose errors do not matter.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("error");

    QTest::newRow("false if skips one statement") << "if(1==2)\nprintf(\"a\")\nprintf(\"b\")"
                                                  << "b"
                                                  << "";
    QTest::newRow("true if runs the next statement") << "if(2==2)\nprintf(\"a\")\nprintf(\"b\")"
                                                     << "a|b"
                                                     << "";
    QTest::newRow("then-block, else-block skipped")
        << "if(1==1)\n{\nprintf(\"a\")\n}\nelse\n{\nprintf(\"b\")\n}\nprintf(\"c\")"
        << "a|c"
        << "";
    QTest::newRow("false then-block, single else")
        << "if(1==2)\n{\nprintf(\"a\")\n}\nelse\nprintf(\"b\")\nprintf(\"c\")"
        << "b|c"
        << "";
    QTest::newRow("true if, single else skipped") << "if(1==1)\nprintf(\"a\")\nelse\nprintf(\"b\")\nprintf(\"c\")"
                                                  << "a|c"
                                                  << "";
    QTest::newRow("if nested in an else-block")
        << "if(1==2)\n{\n}\nelse\n{\nif(3==3)\n{\nprintf(\"in\")\n}\n}\nprintf(\"out\")"
        << "in|out"
        << "";
    // The statement to be skipped does not exist here; the run has to end normally at the end of
    // the list.
    QTest::newRow("false if as last statement") << "printf(\"a\")\nif(1==2)"
                                                << "a"
                                                << "";
    QTest::newRow("false if, else as last statement") << "if(1==2)\nprintf(\"a\")\nelse"
                                                      << ""
                                                      << "";
    QTest::newRow("bare block runs once") << "{\nprintf(\"a\")\n}\nprintf(\"b\")"
                                          << "a|b"
                                          << "";
    QTest::newRow("loop three times") << "loop(3)\n{\nprintf(\"x\")\n}\nprintf(\"end\")"
                                      << "x|x|x|end"
                                      << "";
    QTest::newRow("loop(0) skips its block") << "loop(0)\n{\nprintf(\"x\")\n}\nprintf(\"end\")"
                                             << "end"
                                             << "";
    // A negative count behaves as zero: no pass and no error.
    QTest::newRow("negative loop count") << "loop(-4)\n{\nprintf(\"x\")\n}\nprintf(\"end\")"
                                         << "end"
                                         << "";
    // The inner count must start afresh on every outer pass: two times three i and one o makes
    // eight lines. A count left used up would drop the i lines of the second pass.
    QTest::newRow("nested loops") << "loop(2)\n{\nloop(3)\n{\nprintf(\"i\")\n}\nprintf(\"o\")\n}"
                                  << "i|i|i|o|i|i|i|o"
                                  << "";
    // The error ends the run, so the printf below it is not reached. The message carries the line
    // number and the statement's own text.
    QTest::newRow("loop without block") << "loop(3)\nprintf(\"x\")"
                                        << ""
                                        << "第1行有误：loop(3) 该指令的下一行必须为{";
    // With a label in front the line no longer acts as a loop header, and the block below it is
    // passed through once like a bare block.
    QTest::newRow("labelled loop header does not loop") << "top: loop(3)\n{\nprintf(\"x\")\n}\nprintf(\"end\")"
                                                        << "x|end"
                                                        << "";
    // The jump goes past the header, so the closing brace has no started loop to return to and the
    // run carries on below it.
    QTest::newRow("goto into a loop block does not loop")
        << "goto in\nloop(3)\n{\nin: printf(\"x\")\n}\nprintf(\"end\")"
        << "x|end"
        << "";
    QTest::newRow("break leaves the loop") << "loop(5)\n{\nprintf(\"x\")\nbreak\nprintf(\"y\")\n}\nprintf(\"end\")"
                                           << "x|end"
                                           << "";
    // k is raised before it is printed, giving 1 and 2. At 3 the break must leave the while around
    // the if block, not just the if block, or 3 would be printed and the loop would go on.
    QTest::newRow("break inside an if block")
        << "int k=0\nwhile(1)\n{\nk++\nif(k==3)\n{\nbreak\n}\nprintf(k)\n}\nprintf(\"end\")"
        << "1|2|end"
        << "";
    QTest::newRow("break leaves a while") << "while(1)\n{\nprintf(\"w\")\nbreak\n}\nprintf(\"end\")"
                                          << "w|end"
                                          << "";
    // A loop that already ended above the break is not the one it leaves.
    QTest::newRow("break after two loops")
        << "loop(2)\n{\nprintf(\"a\")\n}\nloop(1)\n{\nprintf(\"b\")\n}\nbreak\nprintf(\"c\")"
        << "a|a|b|c"
        << "";
    // The inner loop has finished when break is reached, so the break belongs to loop(3) and ends
    // it in its first pass.
    QTest::newRow("break after an inner loop leaves the outer one")
        << "loop(3)\n{\nloop(2)\n{\nprintf(\"i\")\n}\nprintf(\"o\")\nbreak\n}\nprintf(\"end\")"
        << "i|i|o|end"
        << "";
    QTest::newRow("break outside loops") << "break\nprintf(\"a\")"
                                         << "a"
                                         << "";
    QTest::newRow("false while skips its block") << "while(1==2)\n{\nprintf(\"x\")\n}\nprintf(\"end\")"
                                                 << "end"
                                                 << "";
    // Unlike a false if, a false while without a block does not skip the statement after it.
    QTest::newRow("false while without block") << "while(0)\nprintf(\"a\")"
                                               << "a"
                                               << "";
    QTest::newRow("return ends the run") << "printf(\"a\")\nreturn\nprintf(\"b\")"
                                         << "a"
                                         << "";
    QTest::newRow("goto backwards and forwards")
        << "goto second\nfirst: printf(1)\ngoto end\nsecond: printf(2)\ngoto first\nend: printf(3)"
        << "2|1|3"
        << "";
    // An unknown label is no error; the run goes on with the next statement.
    QTest::newRow("goto missing label") << "goto nowhere\nprintf(\"a\")"
                                        << "a"
                                        << "";
    // Both labelled lines match a, and the earlier one wins. The run then continues downwards,
    // which is why a follows ab.
    QTest::newRow("goto takes the first statement with the prefix")
        << "goto a\nprintf(\"skipped\")\na:b: printf(\"ab\")\na: printf(\"a\")"
        << "ab|a"
        << "";
    // Once the condition fails, i is gone, so the last printf prints the bare text i and also
    // reports an error. Output and error are both expected from that one statement.
    QTest::newRow("for counts and removes its variable") << "for(int i=0;i<3;i++)\n{\nprintf(i)\n}\nprintf(i)"
                                                         << "0|1|2|i"
                                                         << "第5行有误：i string参数不正确";
    QTest::newRow("for with decrement") << "for(int i=3;i>0;--i)\n{\nprintf(i)\n}"
                                        << "3|2|1"
                                        << "";
    QTest::newRow("for with assignment step") << "for(int i=0;i<10;i = i+4)\n{\nprintf(i)\n}"
                                              << "0|4|8"
                                              << "";
    // An existing i makes the for take its first visit for a later pass: the initial value is not
    // assigned, the step raises 0 to 1, and 0 is never printed.
    QTest::newRow("for on an existing variable starts with the step")
        << "int i=0\nfor(int i=0;i<3;i++)\n{\nprintf(i)\n}"
        << "1|2"
        << "";
    // The mismatch shows only when the step is due, so the first pass still prints 0 before the
    // error.
    QTest::newRow("for step on another variable") << "for(int i=0;i<3;j++)\n{\nprintf(i)\n}"
                                                  << "0"
                                                  << "第1行有误：int i=0变量需与j++一致";
    QTest::newRow("for assignment step on another variable") << "for(int i=0;i<3;j=i+1)\n{\n}"
                                                             << ""
                                                             << "第1行有误：int i=0变量需与j=i+1一致";
    // A step that leaves the variable alone is reported after the first pass; without that the
    // condition would stay true for ever.
    QTest::newRow("for step that changes nothing") << "for(int i=0;i<3;i+1)\n{\nprintf(i)\n}"
                                                   << "0"
                                                   << "第1行有误：i+1表达式不正确";
    // break keeps the loop variable, so the next run of the same for begins with a later pass.
    QTest::newRow("break keeps the for variable") << "loop(2)\n{\nfor(int i=0;i<5;i++)\n{\nprintf(i)\nbreak\n}\n}"
                                                  << "0|1"
                                                  << "";
    QTest::newRow("while re-evaluates after every pass") << "int k=0\nwhile(k<3)\n{\nprintf(k)\nk++\n}\nprintf(\"end\")"
                                                         << "0|1|2|end"
                                                         << "";
    QTest::newRow("for with two parts") << "for(int i=0;i<3)\n{\n}"
                                        << ""
                                        << "第1行有误：for(int i=0;i<3) for参数不正确";
    // The closing semicolon already counts as the start of a fourth part, even though nothing
    // follows it.
    QTest::newRow("for with four parts") << "for(int i=0;i<3;i++;)\n{\n}"
                                         << ""
                                         << "第1行有误：for(int i=0;i<3;i++;) for参数不正确";
    QTest::newRow("for without declaration") << "for(i=0;i<3;i++)\n{\n}"
                                             << ""
                                             << "第1行有误：i=0 初始化不正确";
    QTest::newRow("for without block") << "for(int i=0;i<3;i++)\nprintf(\"a\")"
                                       << ""
                                       << "第1行有误：i++for指令下一条语句必须时{";
    // This text is refused at once, whereas stopEndsRunQuickly has 25:00:00 accepted and waited
    // for, so an hour of 25 alone does not make the text an error.
    QTest::newRow("timing with a bad time") << "timing(\"25:61\")\nprintf(\"a\")"
                                            << ""
                                            << "第1行有误：25:61 时间格式不正确";
    QTest::newRow("short msleep") << "msleep(30)\nmsleep(-5)\nprintf(\"a\")"
                                  << "a"
                                  << "";
}

void ControlFlow::scripts() {
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    QCOMPARE(result.printed, lines(printed));
    QCOMPARE(plainErrors(result), lines(error));
}

// refresh rebuilds the list from the editor's text (here: the new text) and jumps by statement number.
void ControlFlow::refresh_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("printed");
    QTest::newRow("refresh(1) restarts in the new list") << "printf(\"old\")\nrefresh(1)\nprintf(\"never\")"
                                                         << "printf(\"new\")"
                                                         << "old|new";
    // Statement numbers begin at 1, so 2 selects the line that prints b.
    QTest::newRow("refresh(2) continues at statement 2 of the new list")
        << "printf(\"old\")\nrefresh(2)"
        << "printf(\"a\")\nprintf(\"b\")\nprintf(\"c\")"
        << "old|b|c";
    QTest::newRow("refresh(0) ends the run") << "printf(\"old\")\nrefresh(0)\nprintf(\"never\")"
                                             << "printf(\"new\")"
                                             << "old";
    // The number is checked against the list being replaced: it has two statements, so 3 ends the
    // run although the new text has four.
    QTest::newRow("number beyond the old list ends the run")
        << "printf(\"old\")\nrefresh(3)"
        << "printf(\"a\")\nprintf(\"b\")\nprintf(\"c\")\nprintf(\"d\")"
        << "old";
}

void ControlFlow::refresh() {
    QFETCH(QString, script);
    QFETCH(QString, newText);
    QFETCH(QString, printed);
    ScriptHarness harness;
    harness.refreshSource = [&] { return newText; };
    QElapsedTimer timer;
    timer.start();
    const ScriptResult result = harness.run(script);
    QCOMPARE(result.printed, lines(printed));
    QVERIFY(result.errors.isEmpty());
    // The bound holds for every row, including those where refresh ends the run, so the pause may
    // not be skipped for a number that leads nowhere.
    QVERIFY(timer.elapsed() >= 190); // the pause of refresh stays
}

// Whatever a script is doing, a stop request ends the run within 100 ms.
void ControlFlow::stopEndsRunQuickly_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("while(1) busy loop") << "while(1)\n{\nif(1==1)\n{\n}\n}";
    QTest::newRow("while without block") << "while(1)\nprintf(\"never\")";
    QTest::newRow("goto cycle") << "top: if(1==2)\nprintf(\"never\")\ngoto top";
    QTest::newRow("unanswered refresh loop") << "msleep(0)\nrefresh(1)";
    // This sleep outlasts the 5 s the test waits for the thread, so it passes only if the stop
    // cuts the sleep short.
    QTest::newRow("long msleep") << "msleep(10000)";
    QTest::newRow("short msleep") << "msleep(1000)\nmsleep(1000)";
    QTest::newRow("timing that never comes") << "timing(\"25:00:00\")";
}

void ControlFlow::stopEndsRunQuickly() {
    QFETCH(QString, script);
    ScriptHarness harness;
    QInstructionThread& thread = *harness.thread;
    thread.running() = true;
    // The list is put in place before start, so the interpreter does not see it change while
    // running.
    thread.instructions().replace(PrepareInstructions(script));
    thread.start();
    // The pause lets the script get into its loop or wait. The check after it makes sure the stop
    // meets a live run; a script that had already ended would pass the timing for nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QVERIFY(thread.isRunning());
    QElapsedTimer timer;
    timer.start();
    thread.running() = false; // what the stop request does
    thread.waitEnabled() = false;
    QVERIFY(thread.wait(5000));
    // The latency itself (well under 100 ms) is measured by bench/; this bound only catches a stop that is
    // not heard at all, without flaking on a loaded machine.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

// A while without a block waits by re-running itself; it must give the processor up again and again while it
// works, not only when the machine takes it away. Counted by the kernel for the busiest thread (the script's),
// so that neither a slow build nor a busy machine changes the verdict.
void ControlFlow::whileWithoutBlockYields() {
    ScriptHarness harness;
    QInstructionThread& thread = *harness.thread;
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions("while(1)\nprintf(\"never\")"));
    thread.start();
    // Start-up is left out of the measurement: the first sample is taken when the script should
    // already be going round its loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QMap<QString, ThreadCounters> before = threadCounters();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The second sample has to come before the stop, because a thread that has ended disappears
    // from /proc/self/task.
    const QMap<QString, ThreadCounters> after = threadCounters();
    thread.requestStop();
    QVERIFY(thread.wait(5000));
    // Starting below zero lets the first thread found in both samples be chosen even if it used no
    // ticks.
    qint64 cpuTicks = -1;
    qint64 switches = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        // A thread that began after the first sample has no starting value to subtract.
        if (!before.contains(it.key())) continue;
        const qint64 ticks = it->cpuTicks - before[it.key()].cpuTicks;
        if (ticks <= cpuTicks) continue;
        cpuTicks = ticks;
        switches = it->voluntarySwitches - before[it.key()].voluntarySwitches;
    }
    // It pauses after every 2 ms of work; a pause at least every 20 ms of processor time (a tick is 10 ms)
    // leaves room for any machine, while a loop that never pauses gives the processor up close to never.
    const qint64 cpuMs = cpuTicks * 1000 / sysconf(_SC_CLK_TCK);
    // The first condition matters when no processor time was counted: 0 >= 0 would otherwise pass
    // without a single pause.
    QVERIFY2(switches > 0 && switches * 20 >= cpuMs,
             qPrintable(QString("%1 pauses in %2 ms of processor time").arg(switches).arg(cpuMs)));
}

// timing ends at the next time the wall clock shows the given second.
void ControlFlow::timingWaitsForTheClock() {
    ScriptHarness harness;
    QElapsedTimer timer;
    // The timer starts before the target is computed, so the measured time covers the whole wait.
    timer.start();
    // Two seconds on: the target second begins at least one second from now.
    const QString target = QTime::currentTime().addSecs(2).toString(QStringLiteral("hh:mm:ss"));
    // The blanks inside the quotes are deliberate input: timing has to accept a time with spaces
    // around it.
    const ScriptResult result = harness.run(QStringLiteral("timing(\" %1 \")\nprintf(\"on time\")").arg(target));
    QCOMPARE(result.printed, QStringList{"on time"});
    QVERIFY(result.errors.isEmpty());
    // Set at 12:00:00.9, the target 12:00:02 is 1.1 s away; set at 12:00:00.0 it is 2 s away. One
    // second is therefore the least a correct wait can take.
    QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
    // The wait must leave its flag cleared once the run is over.
    QVERIFY(!harness.thread->context().waitEnabled);
}

// The guiless main creates a QCoreApplication, so these tests need no display. The moc output is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(ControlFlow)
#include "tst_controlflow.moc"
