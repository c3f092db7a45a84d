/*
 * The whole text is tried first as a variant variable's name, then as a variant function's call;
 * when neither gives a value, the result is an invalid QVariant.
 */
#include "variantexpression.h"

#include "runtime/language.h"
#include "runtime/runcontext.h"

QVariant EvalVariantExpression(RunContext& context, const QString& text) {
    if (auto it = context.variantVars.constFind(text); it != context.variantVars.constEnd()) return it.value();
    QString arguments;
    if (const ValueFunctionForm* function = context.language.matchFunction(text, InVariant, &arguments)) {
        if (function->variant) return function->variant(context, text, arguments);
        context.ReportLineError(NotBuiltMessage(text));
    }
    return QVariant(); // no message
}
