// Conditions of if, while and for: single comparisons typed as integer, floating point or string, truth
// tests, "!" negation, "&&" and "||" chains and parenthesised sub-conditions reduced to 1 or 0 first.
#pragma once

#include <QString>

class RunContext;
struct ConditionPlan;

// A whole condition (the inside of the statement's parentheses), through its plan in the run's cache.
bool EvalCondition(RunContext& context, const QString& text);
// The same through the condition's plan.
bool EvalCondition(RunContext& context, const ConditionPlan& plan);

// One comparison or truth test; the caller trims the text.
bool EvalComparison(RunContext& context, const QString& text);
