// CSV data files: csvadd, csvsearch, csvdelete and csvresult, as value functions and as statements.
#pragma once

#include "runtime/languageelements.h"

extern const ValueFunctionForm kCsvAddFunction, kCsvSearchFunction, kCsvDeleteFunction, kCsvResultFunction;
// A data-file call used as a statement: its result is dropped.
extern const StatementForm kCsvStatement;
