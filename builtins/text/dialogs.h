// The dialogs a script opens: message (a question with two buttons) and input (a line of text).
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kMessageFunction, kInputFunction;
