/*
 * Splits the decisions about a term in two: what its text and the variable table settle is fixed
 * when the plan is made, while the lookup in the language waits until a context first asks and is
 * then kept in the plan.
 */
#include "termplan.h"

#include "expr/arithmetic.h"
#include "expr/textmemo.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/variablestore.h"

TermBranch FindTermBranch(const Language& language, const QString& term, unsigned valueContext) {
    TermBranch branch;
    branch.special = language.special(term, valueContext);
    // Functions are matched only when no special variable was found, so at most one of the two
    // pointers is set.
    if (!branch.special) branch.function = language.matchFunction(term, valueContext, &branch.arguments);
    return branch;
}

namespace {
size_t contextIndex(ValueContext context) {
    return context == InText ? 0 : context == InInteger ? 1 : 2;
}
} // namespace

const TermBranch& TermPlan::branch(const Language& language, ValueContext context) const {
    TermBranch& branch = branches_[contextIndex(context)];
    // The bit is set even when nothing was found, so a failed lookup is not repeated; later calls
    // no longer consult language.
    if (!(resolved_ & context)) {
        branch = FindTermBranch(language, text, context);
        resolved_ |= context;
    }
    return branch;
}

TermPlan MakeTermPlan(const QString& text, VariableTable& variables) {
    TermPlan plan;
    plan.text = text;
    if (MatchValuePattern(ValuePattern::Quoted, text, &plan.quotedInside)) {
        plan.literal = TermPlan::Literal::Quoted;
    } else if (MatchValuePattern(ValuePattern::IntLiteral, text)) {
        plan.literal = TermPlan::Literal::Integer;
        plan.literalInt = text.toInt(nullptr, 10);
        plan.literalDouble = text.toDouble();
    } else if (MatchValuePattern(ValuePattern::DecimalLiteral, text)) {
        plan.literal = TermPlan::Literal::Decimal;
        plan.literalDouble = text.toDouble();
        // Goes through the double because toInt on "2.7" fails and gives 0.
        plan.literalInt = TruncateToInt(plan.literalDouble);
    } else {
        plan.variable = variables.plannedSlot(text);
    }
    // Failed conversions give 0: "1e3" becomes 0 here but 1000 as a double.
    plan.convertedInt = text.toInt(nullptr, 10);
    plan.convertedDouble = text.toDouble();
    plan.bytes = sizeof(TermPlan) + TextBytes(plan.text) + TextBytes(plan.quotedInside);
    return plan;
}
