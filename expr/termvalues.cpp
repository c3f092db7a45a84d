#include "termvalues.h"

#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "runtime/language.h"
#include "expr/valuepatterns.h"


// Each chain first tests the literal forms and the variable stores in its own order (code below), then the
// special variables and the value functions that have a branch in its context, as the features declared
// them (runtime/language.h). A branch whose handler is not built is a line error that names the term.
// Results are converted by the chain, never by the function.

namespace {

using P = ValuePattern;

// The special variable or value function that term names in context, with the call's argument text; the
// descriptor's handler for that context may be missing (not built).
template <class Handler> struct Branch {
    Handler handler = nullptr;
    bool found = false;
    QString arguments;
};

template <class Handler>
Branch<Handler> findBranch(RunContext& context, const QString& term, unsigned valueContext,
                           Handler SpecialVariable::*specialHandler, Handler ValueFunctionForm::*functionHandler) {
    Branch<Handler> branch;
    if (const SpecialVariable* variable = context.language.special(term, valueContext)) {
        branch.found = true;
        branch.handler = variable->*specialHandler;
    } else if (const ValueFunctionForm* function =
                   context.language.matchFunction(term, valueContext, &branch.arguments)) {
        branch.found = true;
        branch.handler = function->*functionHandler;
    }
    if (branch.found && !branch.handler) context.ReportLineError(NotBuiltMessage(term));
    return branch;
}

} // namespace

QString StringValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    QString inside;
    if (MatchValuePattern(P::Quoted, term, &inside)) return inside;
    if (MatchValuePattern(P::IntLiteral, term) || MatchValuePattern(P::DecimalLiteral, term)) return term;
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd())
        return QString::number(it.value(), 10);
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return QString::number(it.value(), 'g', 6);
    const auto branch = findBranch(context, term, InText, &SpecialVariable::text, &ValueFunctionForm::text);
    if (branch.handler) {
        // A function that grows its argument (encode doubles it) cannot grow a text past the limit in a loop.
        QString value = branch.handler(context, term, branch.arguments);
        CheckTextSize(value.size());
        return value;
    }
    if (branch.found) return QString();
    context.ReportLineError(term + QStringLiteral(" string参数不正确"));
    return term;
}

int IntValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    if (MatchValuePattern(P::IntLiteral, term)) return term.toInt(nullptr, 10); // beyond 32 bits: 0
    if (MatchValuePattern(P::DecimalLiteral, term)) return TruncateToInt(term.toDouble());
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd())
        return TruncateToInt(it.value());
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd())
        return it.value().toInt(nullptr, 10);
    const auto branch = findBranch(context, term, InInteger, &SpecialVariable::integer, &ValueFunctionForm::integer);
    if (branch.handler) return branch.handler(context, term, branch.arguments);
    if (branch.found) return 0;
    return term.toInt(nullptr, 10);
}

double DoubleValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0.0;
    if (MatchValuePattern(P::IntLiteral, term) || MatchValuePattern(P::DecimalLiteral, term)) return term.toDouble();
    if (auto it = context.doubleVars.constFind(term); it != context.doubleVars.constEnd()) return it.value();
    if (auto it = context.intVars.constFind(term); it != context.intVars.constEnd()) return it.value();
    if (auto it = context.stringVars.constFind(term); it != context.stringVars.constEnd()) return it.value().toDouble();
    const auto branch = findBranch(context, term, InDouble, &SpecialVariable::floating, &ValueFunctionForm::floating);
    if (branch.handler) return branch.handler(context, term, branch.arguments);
    if (branch.found) return 0.0;
    return term.toDouble();
}
