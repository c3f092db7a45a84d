// date(format): the current date and time written with a format of the language.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kDateFunction;
