#include "threadruns.h"

#include "exec/preparation.h"
#include "exec/qinstructionthread.h"

int BeginRun(QInstructionThread& thread, const QString& text, const SourceLine& start) {
    if (thread.isRunning()) {
        if (!thread.isEnding()) return 0;
        // Past its last statement the run only emits its end; this wait is short.
        if (!thread.wait(3000)) return 0;
    }
    const int id = thread.prepareRun(PrepareInstructions(text, start));
    thread.start(QThread::InheritPriority);
    return id;
}

bool RefreshRun(QInstructionThread& thread, int runId, const QString& text, const SourceLine& start) {
    return thread.instructions().replaceForRun(runId, PrepareRefreshInstructions(text, ReadInsertedFile, start));
}
