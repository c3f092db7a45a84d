// The special variables: the statement number, the last input, the clipboard, the pointer position and
// the last CSV result, read by name in the term chains.
#pragma once

#include "runtime/languageelements.h"

extern const SpecialVariable kStatementNumberVariable, kInputVariable, kClipboardVariable, kMouseVariable,
    kMouseXVariable, kMouseYVariable, kCsvResultVariable;
