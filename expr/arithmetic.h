// Integer and floating-point expressions, evaluated as the text would be rewritten: parenthesised groups
// first, then products and quotients, then sums and differences from left to right. A text is evaluated
// through its plan (expr/arithmeticplan.h).
#pragma once

#include <QString>

class RunContext;
struct ArithmeticPlan;

int EvalIntExpression(RunContext& context, const QString& text);
double EvalDoubleExpression(RunContext& context, const QString& text);

// The same on an expression whose decisions are kept (expr/arithmeticplan.h).
int EvalIntExpression(RunContext& context, const ArithmeticPlan& plan);
double EvalDoubleExpression(RunContext& context, const ArithmeticPlan& plan);

// A double truncated toward zero; a value outside the 32-bit range (or not a number) gives the smallest
// integer, as the processor's conversion does.
int TruncateToInt(double value);
