// The evaluators as the language defines them, deciding everything from the text each time they meet it:
// groups and products rewritten into the expression's text, sums and concatenations split from it, conditions
// reduced to 1 and 0 in their text, terms tested against the chains' patterns. What the interpreter's plans
// are compared with. Value functions are the program's own (their arguments go through the program's
// evaluators); the variable stores are the run context's.
#pragma once

#include <QString>
#include <QStringList>

class RunContext;

namespace reference {

int EvalIntExpression(RunContext& context, const QString& text);
double EvalDoubleExpression(RunContext& context, const QString& text);
QString EvalStringExpression(RunContext& context, const QString& text);
bool EvalCondition(RunContext& context, const QString& text);
bool EvalComparison(RunContext& context, const QString& text);

// NULL, a brace list of terms, or the program's own listing of files.
QStringList EvalListExpression(RunContext& context, const QString& text);

QString StringValue(RunContext& context, const QString& term);
int IntValue(RunContext& context, const QString& term);
double DoubleValue(RunContext& context, const QString& term);

// The two helpers of the arithmetic, as plain scans of the text.
QString FirstParenGroup(const QString& text);
QString FirstProductTerm(const QString& text);

} // namespace reference
