/*
 * Turns the right side of a list assignment into strings, trying NULL, then a brace list, then a
 * function with a branch in the list context.
 */
#include "listexpression.h"

#include "expr/termvalues.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

QStringList EvalListExpression(RunContext& context, const QString& text) {
    if (text == QLatin1String("NULL")) return QStringList();
    // "^\{.*\}$": the elements are terms, not concatenations.
    if (text.size() >= 2 && text.startsWith('{') && text.endsWith('}')) {
        QStringList list;
        for (const QString& element : SplitArguments(text.mid(1, text.size() - 2))) {
            const QString value = StringValue(context, element);
            // Tested before the append, while the list does not yet hold the value.
            CheckListGrowth(list, value);
            list.append(value);
        }
        return list;
    }
    QString arguments;
    if (const ValueFunctionForm* function = context.language.matchFunction(text, InList, &arguments)) {
        if (function->list) return function->list(context, text, arguments);
        context.ReportLineError(NotBuiltMessage(text));
        return QStringList();
    }
    // The reported line error is what tells this empty result from that of NULL.
    context.ReportLineError(text);
    return QStringList();
}
