// The script interpreter's thread: its signals, its flags, run() (brace check, main loop, end of run)
// and the one run context that evaluators and handlers share. The features live with their folders.
#pragma once

#include "exec/debugcontrol.h"
#include "exec/outputbatch.h"
#include "runtime/runconsent.h"
#include "runtime/runcontext.h"
#include "runtime/runemitter.h"

#include <QElapsedTimer>
#include <QMap>
#include <QThread>
#include <memory>

namespace platform {
class Platform;
}

// Every signal about a run carries the id of the run that sent it, so that a receiver can drop what an
// earlier run still had on its way when a new run began.
class QInstructionThread : public QThread, private RunEmitter {
    Q_OBJECT
public:
    explicit QInstructionThread(platform::Platform& desktop, QObject* parent = nullptr);
    ~QInstructionThread() override;

    const QMap<QString, int> keyCodes; // key name (lower case) to virtual-key code

    RunContext& context() { return context_; }
    InstructionList& instructions() { return context_.instructions; }
    std::atomic<bool>& running() { return context_.running; }
    std::atomic<bool>& waitEnabled() { return context_.waitEnabled; }
    std::atomic<bool>& dialogPending() { return context_.dialogPending; }

    // Readies a new run of these statements: a new id, the list handed over with that id, no output left
    // from an earlier run. The thread must not be running; start() (or runHere()) follows. Returns the id.
    int prepareRun(const PreparedScript& script);
    // The id of the latest prepared run (0 before the first).
    int runId() const { return runId_; }

    // The printf lines gathered since the last take; Signal_Printf says when there are new ones.
    OutputBatch::Chunk takeOutput() { return output_.take(); }
    void setOutputWhenFull(OutputBatch::WhenFull mode) { output_.setWhenFull(mode); }

    // A dialog's answer: written before dialogPending is cleared, so the waiting run reads it whole.
    void answerMessage(int answer);
    void answerInput(const QString& text);
    // No answer, because the one given was longer than a text may be: the question fails with " 内存不足".
    void answerTooLong();

    // The run ends after its current statement (a statement that cannot be interrupted ends first).
    void requestStop();

    // True from the end of the main loop until the thread has finished: such a run takes no new list.
    bool isEnding() const { return ending_; }

    void setFileRunMode(bool on) { context_.fileRunMode = on; }
    // Breakpoints, pauses and steps of runs from the window (DebugControl::arm before each run).
    DebugControl& debug() { return debug_; }
    void setStartDelay(int milliseconds) { context_.startDelayMs = milliseconds; }

    // One complete run on the calling thread (tests).
    void runHere() { run(); }

    static constexpr int kStepSignalMs = 50;

signals:
    // The error that ends the run, with its statement's source position.
    void Signal_LineError(LineError error, int runId);
    // New printf lines wait in the output batch; sent once until they are taken.
    void Signal_Printf(int runId);
    void Signal_Message(QString messageStr, QString btn0Str, QString btn1Str, int runId);
    void Signal_Input(QString tipsStr, QString passwordModel, int runId);
    void Signal_RefreshInstructions(int runId);
    void ClipboardSetText(QString clipboardText);
    // The statements completed so far: 0 when a run starts, then the count as it stands, at most every
    // kStepSignalMs.
    void Signal_StepNum(int sNum, int runId);
    // What the desktop asks its user while the run waits; empty once answered.
    void Signal_Notice(QString text, int runId);
    // The run waits before a statement: a breakpoint, a pause asked for, a step (runs from the window only).
    void Signal_Paused(RunPause pause, int runId);
    // The variables as a line error found them (runs that may pause only), for the view that shows them.
    void Signal_ErrorVariables(VariablesView variables, int runId);
    // The last thing a run sends: everything it sent before has been posted. A file run ends with it too.
    void Signal_RunFinished(int runId);

protected:
    void run() override;

private:
    void checkBraces();
    void runStatements();
    // Waits before the statement at index until the window lets the run go on; false when it was stopped.
    bool pauseBefore(int index);
    void endRun();

    // RunEmitter: every call becomes a signal.
    void lineError(const LineError& error) override;
    void printText(const QString& text) override;
    void message(const QString& text, const QString& button0, const QString& button1) override {
        emit Signal_Message(text, button0, button1, runId_);
    }
    void input(const QString& tips, const QString& passwordMode) override {
        emit Signal_Input(tips, passwordMode, runId_);
    }
    void refreshInstructions() override { emit Signal_RefreshInstructions(runId_); }
    void clipboardSetText(const QString& text) override { emit ClipboardSetText(text); }
    void stepNum(int steps) override;
    void notice(const QString& text) override { emit Signal_Notice(text, runId_); }
    void readClipboard(std::function<void(const QString&)> deliver) override;

    RunContext context_;
    RunConsent consent_{context_};
    DebugControl debug_;
    OutputBatch output_;
    int runId_ = 0;
    std::atomic<bool> ending_{false};
    QElapsedTimer runClock_;    // since the run began
    qint64 lastStepSignal_ = 0; // runClock_'s milliseconds at the last step signal
};
