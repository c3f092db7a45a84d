#include "termvalues.h"

#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/termplan.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"

// Each chain first tests the literal forms and the variable stores in its own order (code below), then the
// special variables and the value functions that have a branch in its context, as the features declared
// them (runtime/language.h). A branch whose handler is not built is a line error that names the term.
// Results are converted by the chain, never by the function.

namespace {

using P = ValuePattern;

// What a chain asks about the term's text, decided once.
struct KeptFacts {
    const Language& language;
    const TermPlan& plan;
    bool quoted(QString* inside) const {
        if (plan.literal != TermPlan::Literal::Quoted) return false;
        *inside = plan.quotedInside;
        return true;
    }
    bool integerLiteral() const { return plan.literal == TermPlan::Literal::Integer; }
    bool decimalLiteral() const { return plan.literal == TermPlan::Literal::Decimal; }
    int literalInt(bool) const { return plan.literalInt; }
    double literalDouble() const { return plan.literalDouble; }
    int convertedInt() const { return plan.convertedInt; }
    double convertedDouble() const { return plan.convertedDouble; }
    const TermBranch& branch(ValueContext context) const { return plan.branch(language, context); }
};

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

template <class Facts> QString stringChain(RunContext& context, const QString& term, const Facts& facts) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    QString inside;
    if (facts.quoted(&inside)) return inside;
    if (facts.integerLiteral() || facts.decimalLiteral()) return term;
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd())
        return QString::number(it.value(), 10);
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return QString::number(it.value(), 'g', 6);
    const auto& branch = facts.branch(InText);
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

template <class Facts> int intChain(RunContext& context, const QString& term, const Facts& facts) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    if (facts.integerLiteral()) return facts.literalInt(false); // beyond 32 bits: 0
    if (facts.decimalLiteral()) return facts.literalInt(true);
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return TruncateToInt(it.value());
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd())
        return it.value().toInt(nullptr, 10);
    const auto& branch = facts.branch(InInteger);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::integer, &ValueFunctionForm::integer))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0;
    return facts.convertedInt();
}

template <class Facts> double doubleChain(RunContext& context, const QString& term, const Facts& facts) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0.0;
    if (facts.integerLiteral() || facts.decimalLiteral()) return facts.literalDouble();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value().toDouble();
    const auto& branch = facts.branch(InDouble);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::floating, &ValueFunctionForm::floating))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0.0;
    return facts.convertedDouble();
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
    return stringChain(context, term.text, KeptFacts{context.language, term});
}

int IntValue(RunContext& context, const TermPlan& term) {
    return intChain(context, term.text, KeptFacts{context.language, term});
}

double DoubleValue(RunContext& context, const TermPlan& term) {
    return doubleChain(context, term.text, KeptFacts{context.language, term});
}
