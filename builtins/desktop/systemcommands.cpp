#include "systemcommands.h"

#include "exec/runcontext.h"
#include "expr/stringexpression.h"

void HandlePrintf(RunContext& context, const StatementMatch& statement) {
    context.emitter.printText(EvalStringExpression(context, statement.cap(1).trimmed()));
}
