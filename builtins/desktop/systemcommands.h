// Statements that reach outside the script: print, clipboard, open, shutdown, commands, processes, windows.
#pragma once

#include "exec/statementtable.h"

// printf(text): the string value goes to the output pane, followed by a line break.
void HandlePrintf(RunContext& context, const StatementMatch& statement);
