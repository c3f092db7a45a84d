// Runs that pause before statements: at breakpoints (the first statement of a line only, every time it comes
// round), after a step, when asked; the variables they show; breakpoints changed while paused; runs that may
// not pause. The run goes on a thread of its own while the test answers its pauses.
#include "support/loopscript.h"
#include "support/scriptharness.h"

#include <QtTest>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

class PausingRun {
public:
    explicit PausingRun(bool enabled, const QSet<int>& breakpoints) {
        harness_.thread->debug().arm(enabled, QString(), breakpoints);
        QObject::connect(
            harness_.thread.get(), &QInstructionThread::Signal_Paused, &guard_,
            [this](const RunPause& pause) {
                std::lock_guard<std::mutex> lock(mutex_);
                pauses_.append(pause);
            },
            Qt::DirectConnection);
        QObject::connect(
            harness_.thread.get(), &QInstructionThread::Signal_ErrorVariables, &guard_,
            [this](const VariablesView& view) {
                std::lock_guard<std::mutex> lock(mutex_);
                errorVariables_ = view;
            },
            Qt::DirectConnection);
    }
    ~PausingRun() {
        harness_.thread->requestStop();
        if (worker_.joinable()) worker_.join();
    }

    void start(const QString& script) {
        worker_ = std::thread([this, script] {
            result_ = harness_.run(script);
            ended_ = true;
        });
    }
    DebugControl& debug() { return harness_.thread->debug(); }
    void stop() { harness_.thread->requestStop(); }

    // Waits until the run has paused count times in all and is waiting.
    bool pausedTimes(int count) {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (pauses_.size() >= count && debug().paused()) return true;
            }
            if (ended_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool ends() {
        for (int i = 0; i < 2000 && !ended_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!ended_) return false;
        worker_.join();
        return true;
    }
    RunPause pause(int index) {
        std::lock_guard<std::mutex> lock(mutex_);
        return pauses_.value(index);
    }
    int pauseCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return pauses_.size();
    }
    VariablesView errorVariables() {
        std::lock_guard<std::mutex> lock(mutex_);
        return errorVariables_;
    }
    const ScriptResult& result() const { return result_; }

private:
    ScriptHarness harness_;
    QObject guard_;
    std::thread worker_;
    std::atomic<bool> ended_{false};
    std::mutex mutex_;
    QVector<RunPause> pauses_;
    VariablesView errorVariables_;
    ScriptResult result_;
};

QString shown(const VariablesView& view) {
    QStringList parts;
    for (const VariableValue& v : view)
        parts << v.name + QLatin1Char('=') + v.value;
    return parts.join(QLatin1Char(' '));
}

} // namespace

class DebugControlTest : public QObject {
    Q_OBJECT
private slots:
    void breakpointsPauseBeforeTheFirstStatementOfTheirLine();
    void stepsGoOneStatementAtATime();
    void pauseAskedForAndStopWhilePaused();
    void breakpointsChangedWhilePaused();
    void runsThatMayNotPauseDoNot();
    void lineErrorKeepsTheVariables();
};

void DebugControlTest::breakpointsPauseBeforeTheFirstStatementOfTheirLine() {
    PausingRun run(true, {4, 6});
    run.start(LoopScript());
    QStringList seen;
    for (int k = 1; k <= 4; ++k) {
        QVERIFY2(run.pausedTimes(k), qPrintable(QString::number(k)));
        const RunPause pause = run.pause(k - 1);
        seen << QStringLiteral("%1@%2 %3").arg(pause.statementIndex).arg(pause.source.line).arg(shown(pause.variables));
        run.debug().resume(false);
    }
    QVERIFY(run.ends());
    // "printf(i)" shares line 4 with "i++": the pause comes before "i++" alone, each time round.
    QCOMPARE(seen, (QStringList{"3@4 i=0", "3@4 i=1", "3@4 i=2", "6@6 i=3"}));
    QCOMPARE(run.result().printed, (QStringList{"1", "2", "3", "end"}));
    QCOMPARE(run.pauseCount(), 4);
}

void DebugControlTest::stepsGoOneStatementAtATime() {
    PausingRun run(true, {1});
    run.start(LoopScript());
    QVERIFY(run.pausedTimes(1));
    run.debug().resume(true);
    QVERIFY(run.pausedTimes(2));
    run.debug().resume(true);
    QVERIFY(run.pausedTimes(3));
    run.debug().resume(false); // no breakpoint comes again
    QVERIFY(run.ends());
    QCOMPARE(run.pauseCount(), 3);
    QCOMPARE(run.pause(0).statementIndex, 0);
    QCOMPARE(run.pause(1).statementIndex, 1);
    QCOMPARE(run.pause(2).statementIndex, 2);
    QCOMPARE(shown(run.pause(1).variables), QStringLiteral("i=0")); // int i = 0 has run
    QCOMPARE(run.result().printed.last(), QStringLiteral("end"));
}

void DebugControlTest::pauseAskedForAndStopWhilePaused() {
    PausingRun run(true, {});
    run.start("int x = 0\nwhile(x >= 0)\n{\nx++\n}");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    run.debug().requestPause();
    QVERIFY(run.pausedTimes(1));
    const VariablesView view = run.pause(0).variables;
    QCOMPARE(view.size(), 1);
    QCOMPARE(view.first().name, QStringLiteral("x"));
    QCOMPARE(view.first().store, VariableValue::Integer);
    // Paused, the run does nothing until it is let go or stopped: a stop ends it without an error.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCOMPARE(run.pauseCount(), 1);
    run.stop();
    QVERIFY(run.ends());
    QVERIFY(run.result().errors.isEmpty());
}

void DebugControlTest::breakpointsChangedWhilePaused() {
    PausingRun run(true, {4});
    run.start(LoopScript());
    QVERIFY(run.pausedTimes(1));
    run.debug().setBreakpoints({6});
    run.debug().resume(false);
    QVERIFY(run.pausedTimes(2));
    QCOMPARE(run.pause(1).source.line, 6);
    run.debug().resume(false);
    QVERIFY(run.ends());
}

void DebugControlTest::runsThatMayNotPauseDoNot() {
    PausingRun run(false, {1, 4, 6});
    run.debug().requestPause();
    run.start(LoopScript());
    QVERIFY(run.ends());
    QCOMPARE(run.pauseCount(), 0);
    QCOMPARE(run.result().printed, (QStringList{"1", "2", "3", "end"}));
}

void DebugControlTest::lineErrorKeepsTheVariables() {
    PausingRun run(true, {});
    run.start("int a = 5\nstring s = \"t\"\nfoo");
    QVERIFY(run.ends());
    QCOMPARE(run.result().errors, QStringList{"第3行有误：foo 不存在该指令模式"});
    QCOMPARE(shown(run.errorVariables()), QStringLiteral("s=t a=5"));
}

QTEST_GUILESS_MAIN(DebugControlTest)
#include "tst_debugcontrol.moc"
