// Starting a run and rebuilding its list, shared by the window and the console: the text is prepared
// into the thread's instruction list and the thread is started unless a run is already going on.
#pragma once

#include <QString>

class QInstructionThread;

void BeginRun(QInstructionThread& thread, const QString& text);

// The refresh preparation of text replaces the running list; #insert files are read from the disk.
void RefreshRun(QInstructionThread& thread, const QString& text);
