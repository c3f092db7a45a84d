// String expressions: terms joined by "+" (append) and "-" (remove every occurrence of the term from the
// text so far); no arithmetic, numbers are terms like any other.
#pragma once

#include <QString>

class RunContext;
struct StringPlan;

QString EvalStringExpression(RunContext& context, const QString& text);
// The same on an expression whose decisions are kept (the plan made from text).
QString EvalStringExpression(RunContext& context, const QString& text, const StringPlan& plan);
