// The debugger of runs from the window: it arms each run with the editor's breakpoints when the run is of the
// text the editor shows, pauses (a button, F6), lets a paused run go on (F5) or one statement further (F10),
// marks the line the run waits on and shows the run's variables, store by store, at every pause and after a
// line error. F9 sets or clears the breakpoint on the caret's line. Ctrl+Q stops a paused run as any other.
#pragma once

#include "runtime/runevents.h"
#include "shell/runsource.h"

#include <QObject>
#include <QString>

class EditorController;
class QPushButton;
class QTreeWidget;
class QWidget;
class RunController;
class StatusLine;

class DebuggerPanel : public QObject {
    Q_OBJECT
public:
    // Its widget (buttons above the variables view) is made for the window to place; its keys are the window's.
    DebuggerPanel(RunController& runs, EditorController& editor, StatusLine& status, QWidget& window);

    QWidget* widget() const { return widget_; }
    QTreeWidget* variablesView() const { return variables_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* stepButton() const { return step_; }
    bool paused() const { return paused_; }

    void pauseRun();
    void continueRun();
    void stepRun();
    // The text the status line shows while a run waits at the 1-based source line (0: not the editor's).
    static QString PausedText(int statementIndex, int line);

signals:
    // A run paused: the window comes up if it is out of view.
    void windowWanted();

private:
    void runBeginning(const RunSource& source);
    void breakpointsChanged();
    void onPaused(const RunPause& pause, int runId);
    void onErrorVariables(const VariablesView& variables, int runId);
    void runEnded();
    void resume(bool step);
    void showVariables(const VariablesView& variables);
    void showControls();

    RunController& runs_;
    EditorController& editor_;
    StatusLine& status_;
    QWidget* widget_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* step_ = nullptr;
    QTreeWidget* variables_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    RunSource source_;          // where the current run's text comes from
    QString editorTextAtStart_; // the editor's text when a run of it began: its breakpoints apply while it stays
};
