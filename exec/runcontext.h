// What one run shares: the five variable stores, the run state, the flags both threads touch, the
// line error, the desktop and the emitter. Evaluators and statement handlers receive it by reference.
#pragma once

#include "exec/blockmap.h"
#include "exec/instructionlist.h"
#include "exec/runemitter.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>

namespace platform {
class Platform;
}

struct RunState {
    int currentStatement = 0; // 0-based; jumps set it to the index before their target
    int stepCount = 0;        // statements completed in this run
    bool startDelayDone = false;
    QStringList loopKeys; // "loop" + header index
    QList<int> loopCounts;
    bool endRunNow = false; // a handler ended the run at once: no increment after it
};

class RunContext {
public:
    RunContext(platform::Platform& desktop, RunEmitter& emitter, const QMap<QString, int>& keyCodes);

    // --- variable stores: independent name spaces, emptied at the end of every run ---------
    QMap<QString, QString> stringVars;
    QMap<QString, int> intVars;
    QMap<QString, double> doubleVars;
    QMap<QString, QVariant> variantVars;
    QMap<QString, QStringList> listVars;
    void clearVariables();

    RunState state;
    InstructionList instructions;
    JumpTables jumpTables;    // where the jumps of the current list land
    unsigned busyWaitPasses = 0; // re-evaluations of while statements without a block

    // --- flags that both threads touch ---------------------------------------------------
    std::atomic<bool> running{false};
    std::atomic<bool> waitEnabled{false};
    std::atomic<bool> dialogPending{false};
    std::atomic<int> messageAnswer{0};
    QString inputAnswer; // written by the GUI thread before it clears dialogPending

    QString csvResult; // var_csvresult, cleared at the start of each run
    bool fileRunMode = false;
    int startDelayMs = 500;
    int expressionDepth = 0; // nesting of evaluator calls, capped so that nothing overflows the stack
    int lineErrorCount = 0;  // line errors of this run, so that a handler can tell its own from a stop

    platform::Platform& desktop;
    RunEmitter& emitter;
    const QMap<QString, int>& keyCodes;

    // The single failure path of a run: shows the red statement error and ends the run.
    void ReportLineError(int statementIndex, const QString& text);
    void ReportLineError(const QString& text) { ReportLineError(state.currentStatement, text); }

    // Ends the run before the next statement, without the step increment.
    void endRunNow();

    // A plain pause (the fixed pauses after desktop statements).
    static void pause(int milliseconds);
};

// The red HTML of a line error for the 0-based statement index.
QString LineErrorHtml(int statementIndex, const QString& text);
// The same error as plain text, for terminals: the wrapper removed and "&lt;" turned back into "<".
QString LineErrorPlainText(const QString& html);
