// The dialogs a script opens: message (a question with two buttons) and input (a line of text). The window
// (or the terminal of a console run) answers; the script thread waits for the answer.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kMessageFunction, kInputFunction;
