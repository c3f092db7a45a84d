#include "variantexpression.h"

#include "runtime/language.h"
#include "runtime/runcontext.h"

VariantPlan PlanVariant(RunContext& context, const QString& text) {
    VariantPlan plan;
    plan.text = text;
    plan.variable = context.variables.plannedSlot(text);
    plan.function = context.language.matchFunction(text, InVariant, &plan.arguments);
    return plan;
}

QVariant EvalVariantExpression(RunContext& context, const VariantPlan& plan) {
    const Variable* v = context.variables.resolve(plan.variable, plan.text);
    if (v && v->has(Variable::Variant)) return v->variant;
    if (plan.function) {
        if (plan.function->variant) return plan.function->variant(context, plan.text, plan.arguments);
        context.ReportLineError(NotBuiltMessage(plan.text));
    }
    return QVariant(); // no message
}

QVariant EvalVariantExpression(RunContext& context, const QString& text) {
    return EvalVariantExpression(context, PlanVariant(context, text));
}
