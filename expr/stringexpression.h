// String expressions: terms joined by "+" (append) and "-" (remove every occurrence of the term from the
// text so far); no arithmetic, numbers are terms like any other.
#pragma once

#include <QString>

class RunContext;
struct StringPlan;
struct Variable;

// A text through its plan in the run's cache.
QString EvalStringExpression(RunContext& context, const QString& text);
QString EvalStringExpression(RunContext& context, const StringPlan& plan);
// The value that the string variable target is to receive: where the expression starts with the variable and
// appends only terms that cannot read it, the variable's text is taken over and appended to in place (left
// empty until the caller stores the result; given back when an append fails).
QString EvalStringExpressionFor(RunContext& context, const StringPlan& plan, Variable& target);
