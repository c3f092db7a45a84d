// What a run started from the window may stop at before a statement: a breakpoint on a source line of its
// own text, a pause the user asked for, the next statement after a step. The window sets and asks (GUI
// thread); the run looks before every statement (script thread). A pause is a wait like any other: a stop
// request ends it at once.
#pragma once

#include "runtime/preparedscript.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <atomic>
#include <mutex>

class RunContext;

class DebugControl {
public:
    // Before a run starts: whether it may pause at all (not for file and console runs), and the breakpoints on
    // the lines of file (the run's own text; inserted files have none).
    void arm(bool enabled, const QString& file, const QSet<int>& lines);
    // The breakpoints while the run goes on.
    void setBreakpoints(const QSet<int>& lines);
    // The run pauses before its next statement.
    void requestPause();
    // A paused run goes on: to the next pause, or with step only to the next statement.
    void resume(bool step);

    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    bool paused() const { return paused_.load(std::memory_order_acquire); }

    // Script thread, before the statement at index runs: whether the run pauses there (it is paused from then on).
    bool pausesBefore(const RunContext& context, int index);
    // Script thread: waits until resumed or stopped; false when the run was stopped.
    bool waitWhilePaused(RunContext& context);

private:
    // Whether a statement is the first one written on its line (of the run's own text) that has a breakpoint.
    bool breakpointAt(const RunContext& context, int index);

    std::atomic<bool> enabled_{false};
    std::atomic<bool> pauseRequested_{false};
    std::atomic<bool> stepping_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> resumed_{false};
    std::atomic<bool> anyBreakpoint_{false}; // read without the lock before every statement
    std::mutex lock_;                        // guards file_, lines_ and linesChanged_
    QString file_;
    QSet<int> lines_;
    bool linesChanged_ = false;
    // The script thread's own copies: the breakpoints, and the sources of the list it last looked at.
    QSet<int> runLines_;
    QString runFile_;
    QVector<SourceLine> sources_;
    int sourcesGeneration_ = -1;
};
