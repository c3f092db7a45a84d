// The variables of a run read as names and values, for a view that shows them while the run waits: each
// store's names in the order the script first named them, each value written as the language writes it.
#pragma once

#include "runtime/runevents.h"

class VariableTable;

// The five stores, string first, then integer, floating point, list and variant.
VariablesView ViewOfVariables(const VariableTable& table);
