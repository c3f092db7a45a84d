// String expressions: terms joined by "+" (append) and "-" (remove every occurrence of the term from the
// text so far); no arithmetic, numbers are terms like any other.
#pragma once

#include <QString>

class RunContext;

QString EvalStringExpression(RunContext& context, const QString& text);
