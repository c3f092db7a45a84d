// Character recognition with the glyph library "BmpLibrary": getbmpchar cuts a screen region into glyph
// pictures, recognisechar reads text from a region with them.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kRecogniseCharFunction;
extern const StatementForm kGetBmpCharStatement;
