#include "arithmetic.h"

#include "exec/runcontext.h"

// Literal values only for now.
int EvalIntExpression(RunContext&, const QString& text) { return text.trimmed().toInt(); }
double EvalDoubleExpression(RunContext&, const QString& text) { return text.trimmed().toDouble(); }
QString FirstParenGroup(const QString&) { return QString(); }
QString FirstProductTerm(const QString&) { return QString(); }
