// The thread's side of starting a run and rebuilding its list, shared by the window and the console: the
// text is prepared into a fresh run of the thread, which always begins at its first statement.
#pragma once

#include "runtime/preparedscript.h"

#include <QString>

class QInstructionThread;

// Starts a run of text and returns its id; 0 when the last run is still going on (stop it and start again
// once its Signal_RunFinished has arrived). A run that only has its end-of-run steps left is waited for.
// start: where the text begins, named by its statements (PrepareInstructions).
int BeginRun(QInstructionThread& thread, const QString& text, const SourceLine& start = {});

// The refresh preparation of text replaces the list of the run runId while that run goes on; a rebuild for
// a run that has ended is dropped. #insert files are read from the disk.
bool RefreshRun(QInstructionThread& thread, int runId, const QString& text, const SourceLine& start = {});
