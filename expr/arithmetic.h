// Integer and floating-point expressions, evaluated by rewriting the text: parenthesised groups first,
// then products and quotients, then sums and differences from left to right.
#pragma once

#include <QString>

class RunContext;

int EvalIntExpression(RunContext& context, const QString& text);
double EvalDoubleExpression(RunContext& context, const QString& text);

// The first balanced parenthesised group, parentheses included, or an empty text.
QString FirstParenGroup(const QString& text);
// The first product or quotient term, or an empty text.
QString FirstProductTerm(const QString& text);
