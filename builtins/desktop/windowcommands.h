// The showwindow statement: bring a top-level window to the front, optionally with the pointer placed
// relative to the corner of its client area.
#pragma once

#include "runtime/languageelements.h"

// showwindow(window) or showwindow(window, x, y); window is a window class, else an exact title.
void HandleShowWindow(RunContext& context, const StatementMatch& statement);

extern const StatementForm kShowWindowStatement;
