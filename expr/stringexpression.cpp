#include "stringexpression.h"

#include "exec/runcontext.h"

// Literal forms only for now: one quoted text gives its inside, anything else stands for itself.
QString EvalStringExpression(RunContext&, const QString& text) {
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"') && text.count('"') == 2)
        return text.mid(1, text.size() - 2);
    return text;
}
