// The three term evaluators: a term's value in string, integer and floating-point context. Each is an
// ordered chain of tests (literals, variables, special variables, value functions by pattern).
#pragma once

#include <QString>

class RunContext;
struct TermPlan;

QString StringValue(RunContext& context, const QString& term);
int IntValue(RunContext& context, const QString& term);
double DoubleValue(RunContext& context, const QString& term);

// The same chains on a term whose decisions are kept (the term is the plan's text).
QString StringValue(RunContext& context, const TermPlan& term);
int IntValue(RunContext& context, const TermPlan& term);
double DoubleValue(RunContext& context, const TermPlan& term);
