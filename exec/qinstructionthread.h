// The script interpreter's thread: its signals, its flags, run() (brace check, main loop, end of run)
// and the one run context that evaluators and handlers share. The features live with their folders.
#pragma once

#include "runtime/runcontext.h"
#include "runtime/runemitter.h"

#include <QMap>
#include <QThread>
#include <memory>

namespace platform {
class Platform;
}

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

    // A dialog's answer: written before dialogPending is cleared, so the waiting run reads it whole.
    void answerMessage(int answer);
    void answerInput(const QString& text);

    // Used by the window's destructor: the run ends after its current statement.
    void requestStop();

    // True from the end of the main loop until the thread has finished: such a run takes no new list.
    bool isEnding() const { return ending_; }

    void setFileRunMode(bool on) { context_.fileRunMode = on; }
    void setStartDelay(int milliseconds) { context_.startDelayMs = milliseconds; }

    // One complete run on the calling thread (tests).
    void runHere() { run(); }

signals:
    void ShowDisposingFile(QString filePath);
    void Signal_Printf(QString printfStr);
    void Signal_Message(QString messageStr, QString btn0Str, QString btn1Str);
    void Signal_Input(QString tipsStr, QString passwordModel);
    void Signal_RefreshInstructions();
    void ClipboardSetText(QString clipboardText);
    void Signal_StepNum(int sNum);

protected:
    void run() override;

private:
    void checkBraces();
    void runStatements();
    void endRun();

    // RunEmitter: every call becomes a signal.
    void showDisposingFile(const QString& text) override { emit ShowDisposingFile(text); }
    void printText(const QString& text) override { emit Signal_Printf(text); }
    void message(const QString& text, const QString& button0, const QString& button1) override {
        emit Signal_Message(text, button0, button1);
    }
    void input(const QString& tips, const QString& passwordMode) override { emit Signal_Input(tips, passwordMode); }
    void refreshInstructions() override { emit Signal_RefreshInstructions(); }
    void clipboardSetText(const QString& text) override { emit ClipboardSetText(text); }
    void stepNum(int steps) override;
    void readClipboard(std::function<void(const QString&)> deliver) override;

    RunContext context_;
    std::atomic<bool> ending_{false};
    // Set while a step signal is on its way to the receivers' thread; cleared when that thread has handled
    // it. A loop that runs faster than the window can follow then skips steps instead of piling them up.
    std::atomic<bool> stepSignalPending_{false};
};
