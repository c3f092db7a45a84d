// Statements and whole scripts run with the reference evaluators: the statements of variables, printf and the
// block statements evaluate their expressions from the text each time (the jumps are the interpreter's own);
// every other statement runs as the interpreter runs it.
#pragma once

#include <QString>
#include <QStringList>

class RunContext;

namespace reference {

// One statement (label stripped) as the main loop would run it.
void DispatchStatement(RunContext& context, const QString& text);

// The statements from the first to the end of the run, as the main loop runs them (no start delay), then the
// end of the run. With a step limit, the run is stopped once that many statements have completed.
void RunStatements(RunContext& context, const QStringList& statements, int stepLimit = 0);

} // namespace reference
