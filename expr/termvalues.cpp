#include "termvalues.h"

#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/termplan.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "runtime/variablestore.h"

// Each chain first tests the literal forms and the variable stores in its own order (code below), then the
// special variables and the value functions that have a branch in its context, as the features declared
// them (runtime/language.h). A branch whose handler is not built is a line error that names the term.
// Results are converted by the chain, never by the function.

namespace {

// The handler of the special variable or value function found for the context; a branch without its
// handler (not built) is reported here.
template <class Handler>
Handler handlerOf(RunContext& context, const QString& term, const TermBranch& branch,
                  Handler SpecialVariable::*specialHandler, Handler ValueFunctionForm::*functionHandler) {
    const Handler handler = branch.special    ? branch.special->*specialHandler
                            : branch.function ? branch.function->*functionHandler
                                              : nullptr;
    if (branch.found() && !handler) context.ReportLineError(NotBuiltMessage(term));
    return handler;
}

QString stringChain(RunContext& context, const TermPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    const QString& term = plan.text;
    if (plan.literal == TermPlan::Literal::Quoted) return plan.quotedInside;
    if (plan.isNumber()) return term;
    if (const Variable* v = context.variables.resolve(plan.variable, plan.text)) {
        if (v->has(Variable::Text)) return v->text;
        if (v->has(Variable::Integer)) return QString::number(v->integer, 10);
        if (v->has(Variable::Floating)) return QString::number(v->floating, 'g', 6);
    }
    const auto& branch = plan.branch(context.language, InText);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::text, &ValueFunctionForm::text)) {
        // A function that grows its argument (encode doubles it) cannot grow a text past the limit in a loop.
        QString value = handler(context, term, branch.arguments);
        CheckTextSize(value.size());
        return value;
    }
    if (branch.found()) return QString();
    context.ReportLineError(term + QStringLiteral(" string参数不正确"));
    return term;
}

int intChain(RunContext& context, const TermPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    const QString& term = plan.text;
    if (plan.isNumber()) return plan.literalInt; // beyond 32 bits: 0
    if (const Variable* v = context.variables.resolve(plan.variable, plan.text)) {
        if (v->has(Variable::Integer)) return v->integer;
        if (v->has(Variable::Floating)) return TruncateToInt(v->floating);
        if (v->has(Variable::Text)) return v->text.toInt(nullptr, 10);
    }
    const auto& branch = plan.branch(context.language, InInteger);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::integer, &ValueFunctionForm::integer))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0;
    return plan.convertedInt;
}

double doubleChain(RunContext& context, const TermPlan& plan) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0.0;
    const QString& term = plan.text;
    if (plan.isNumber()) return plan.literalDouble;
    if (const Variable* v = context.variables.resolve(plan.variable, plan.text)) {
        if (v->has(Variable::Floating)) return v->floating;
        if (v->has(Variable::Integer)) return v->integer;
        if (v->has(Variable::Text)) return v->text.toDouble();
    }
    const auto& branch = plan.branch(context.language, InDouble);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::floating, &ValueFunctionForm::floating))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0.0;
    return plan.convertedDouble;
}

} // namespace

QString StringValue(RunContext& context, const QString& term) {
    return StringValue(context, CacheOf(context).term(term));
}

int IntValue(RunContext& context, const QString& term) {
    return IntValue(context, CacheOf(context).term(term));
}

double DoubleValue(RunContext& context, const QString& term) {
    return DoubleValue(context, CacheOf(context).term(term));
}

QString StringValue(RunContext& context, const TermPlan& term) {
    return stringChain(context, term);
}

int IntValue(RunContext& context, const TermPlan& term) {
    return intChain(context, term);
}

double DoubleValue(RunContext& context, const TermPlan& term) {
    return doubleChain(context, term);
}
