#include "termvalues.h"

#include "exec/runcontext.h"

// Literal values only for now.
QString StringValue(RunContext&, const QString& term) { return term; }
int IntValue(RunContext&, const QString& term) { return term.toInt(); }
double DoubleValue(RunContext&, const QString& term) { return term.toDouble(); }
