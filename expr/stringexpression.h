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
// The value of a string expression for a caller that reads it before it evaluates anything else: where the
// expression is a literal or a string variable, the text itself where the plan or the variable holds it (a
// copy of a text is an atomic count, a cost of its own in a loop); otherwise the value, made into scratch.
const QString& StringExpressionText(RunContext& context, const QString& text, QString& scratch);

// The value that the string variable target is to receive: where the expression starts with the variable and
// appends only terms that cannot read it, the variable's text is taken over and appended to in place (left
// empty until the caller stores the result; given back when an append fails).
QString EvalStringExpressionFor(RunContext& context, const StringPlan& plan, Variable& target);
