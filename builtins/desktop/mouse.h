// The mouse statement: move the pointer to screen coordinates, or press buttons at its position; a
// 50 ms pause follows, so that the desktop can act before the next statement.
#pragma once

#include "runtime/languageelements.h"

// mouse(x, y) or mouse(action) with the actions leftclick, leftdoubleclick, leftdown, leftup, rightclick.
void HandleMouse(RunContext& context, const StatementMatch& statement);

extern const StatementForm kMouseStatement;
