#include "runcontrol.h"

#include "exec/preparation.h"
#include "exec/qinstructionthread.h"

void BeginRun(QInstructionThread& thread, const QString& text) {
    // A run past its last statement would drop the new list (and clear the running flag): let it finish
    // and start afresh. It only has its end-of-run steps left, so this wait is short.
    if (thread.isRunning() && thread.isEnding())
        thread.wait(3000);
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(text));
    // During a run the replaced list is picked up at the current statement index.
    if (!thread.isRunning())
        thread.start(QThread::InheritPriority);
}

void RefreshRun(QInstructionThread& thread, const QString& text) {
    const InsertReader readFile = [](const QString& path, QString& inserted) {
        return ReadScriptFile(path, inserted, 64 * 1024 * 1024);
    };
    thread.instructions().replace(PrepareRefreshInstructions(text, readFile));
}
