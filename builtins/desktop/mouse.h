// The mouse statement: move the pointer to screen coordinates, or click at its position.
#pragma once

#include "exec/statementtable.h"

// mouse(x, y) or mouse(action) with the actions leftclick, leftdoubleclick, leftdown, leftup, rightclick.
void HandleMouse(RunContext& context, const StatementMatch& statement);
