// String expressions: terms joined by "+" (append) and "-" (remove every occurrence).
#pragma once

#include <QString>

class RunContext;

QString EvalStringExpression(RunContext& context, const QString& text);
