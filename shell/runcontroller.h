// The window's runs: the one interpreter thread, starting and stopping its runs, the phases a run goes
// through, and what the thread sends while it runs (output, dialogs, the clipboard, errors, the steps the
// tray icon shows). The thread's signals are connected once, for every run.
#pragma once

#include "exec/qinstructionthread.h"
#include "shell/runsource.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

namespace platform {
class Platform;
}
class OutputPane;
class QDialog;
class QPushButton;
class QTextEdit;
class QWidget;
class StatusLine;
class SystemTray;

class RunController : public QObject {
    Q_OBJECT
public:
    enum class RunPhase { Idle, Running, Stopping };

    // A file run shows nothing of the window: errors in a box, then the program quits at the run's end.
    // tray may be null; dialogs of a run open over window (alone in a file run).
    RunController(platform::Platform& desktop, bool fileRunMode, StatusLine& status, QPushButton& runButton,
                  QTextEdit& outputPane, SystemTray* tray, QWidget* window);
    ~RunController() override;

    QInstructionThread& thread() { return thread_; }

    // The only way runs start and stop. A start while a run goes on stops that run and runs text from its
    // first statement once the thread has ended; a stop shows "stopping" until then. source says where the
    // text comes from, for the places its errors name.
    void StartInstructionRun(const QString& text, const RunSource& source = {});
    void StopInstructionRun();

    RunPhase runPhase() const { return runPhase_; }
    // The run whose signals are taken; signals of earlier runs are dropped.
    int currentRunId() const { return runId_; }
    static QString StoppingText();

    // Where refresh takes the script's text again (the editor, or the file of a file run); it may say that the
    // text comes from elsewhere now.
    using RefreshSource = std::function<QString(RunSource& source)>;
    void setRefreshSource(RefreshSource source) { refreshSource_ = std::move(source); }

    // Receivers of the thread's signals. Each drops what a run other than the current one sent.
    void on_Signal_LineError(LineError error, int runId);
    void on_Signal_Printf(int runId);
    void on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str, int runId);
    void on_Signal_Input(QString tipsStr, QString passwordModel, int runId);
    void on_ClipboardSetText(QString clipboardText);
    void on_signal_ExecuteInstructionFinish(int runId);
    void on_Signal_StepNum(int sNum, int runId);
    void on_Signal_RefreshInstructions(int runId);
    // What the desktop asks its user while the run waits, in the status line; an empty text puts back what was
    // there before.
    void on_Signal_Notice(QString text, int runId);
    // Puts the output gathered so far into the pane at once.
    void flushOutput();

    // The run button names the keys that run and stop (empty: the hotkey is off).
    void setHotkeyTexts(const QString& run, const QString& stop);

signals:
    // A run opens a dialog: the window comes up first, so that the dialog has a visible parent.
    void dialogOpening();
    // A run from the window begins (the marks of the last one go), just before its thread starts.
    void runBeginning(const RunSource& source);
    // The run from the window has ended, whatever ended it.
    void runEnded();
    // The statement a line error names was written on this 1-based line of the editor's text.
    void editorLineFailed(int line);

private:
    void showStepIcon();
    void showIdleControls();
    QWidget* dialogParent() const; // the parent of the boxes a run opens

    platform::Platform& desktop_;
    QInstructionThread thread_;
    const bool fileRunMode_;
    StatusLine& status_;
    QPushButton& runButton_;
    SystemTray* tray_;
    QWidget* window_;
    RefreshSource refreshSource_;
    bool fileRunErrorShown_ = false;
    RunPhase runPhase_ = RunPhase::Idle;
    QString runKey_ = QStringLiteral("Ctrl+E");
    QString stopKey_ = QStringLiteral("Ctrl+Q");
    QString buttonText(const char* label, const QString& key) const;
    int runId_ = 0;
    bool startPending_ = false; // a start asked for while the last run was still ending
    QString pendingText_;
    QString noticeShown_;  // the status line while it shows the desktop's question
    QString beforeNotice_; // and what it showed before
    RunSource pendingSource_;
    RunSource runSource_; // where the current run's list comes from
    // Tray animation: the latest step reported and the one on show, redrawn at most every interval.
    static constexpr int kStepIconIntervalMs = 40;
    QTimer stepIconTimer_;
    int latestStep_ = 0;
    int shownStep_ = -1;
    std::array<QIcon, 4> stepIcons_; // loaded once
    // Output reaches the pane a chunk at a time, at most every kOutputIntervalMs.
    static constexpr int kOutputIntervalMs = 40;
    QTimer outputTimer_;
    QElapsedTimer sinceOutput_;
    std::unique_ptr<OutputPane> outputPane_;
    QPointer<QDialog> scriptDialog_; // the message box or input dialog a run has open, if any
};
