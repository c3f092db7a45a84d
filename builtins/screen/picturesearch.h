// Picture search on the screen: recognise (find a picture, move the pointer onto it) and recognisechange
// (has a region changed since the last look).
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kRecogniseFunction, kRecogniseChangeFunction;
// recognise used as a statement: the result is dropped, then a 50 ms pause.
extern const StatementForm kRecogniseStatement;
