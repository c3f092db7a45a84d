// The three term evaluators: a term's value in string, integer and floating-point context. Each is an
// ordered chain of tests (literals, variables, special variables, value functions by pattern).
#pragma once

#include <QString>

class RunContext;

QString StringValue(RunContext& context, const QString& term);
int IntValue(RunContext& context, const QString& term);
double DoubleValue(RunContext& context, const QString& term);
