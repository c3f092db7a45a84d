#include "conditions.h"

#include "expr/arithmetic.h"
#include "expr/arithmeticplan.h"
#include "expr/conditionplan.h"
#include "expr/depthguard.h"
#include "expr/evaluatorcache.h"
#include "expr/stringexpression.h"
#include "expr/stringplan.h"
#include "runtime/language.h"
#include "runtime/runcontext.h"

namespace {

using Op = ComparisonOperator;

template <typename T> bool compareNumbers(Op op, T left, T right) {
    switch (op) {
    case Op::Equal:
        return left == right;
    case Op::NotEqual:
        return left != right;
    case Op::GreaterOrEqual:
        return left >= right;
    case Op::LessOrEqual:
        return left <= right;
    case Op::Greater:
        return left > right;
    case Op::Less:
        return left < right;
    }
    return false;
}

// The ordering operators on texts test containment: ">=" left holds right, ">" also differs from it.
bool compareTexts(Op op, const QString& left, const QString& right) {
    switch (op) {
    case Op::Equal:
        return left == right;
    case Op::NotEqual:
        return left != right;
    case Op::GreaterOrEqual:
        return left.indexOf(right) != -1;
    case Op::LessOrEqual:
        return right.indexOf(left) != -1;
    case Op::Greater:
        return left.indexOf(right) != -1 && left != right;
    case Op::Less:
        return right.indexOf(left) != -1 && left != right;
    }
    return false;
}

// How a side is evaluated: through its plan, found on first use.
struct KeptSides {
    RunContext& context;
    EvaluatorCache& cache;
    int integer(const QString& side, const ArithmeticPlan*& kept) const {
        if (!kept) kept = &cache.arithmetic(side);
        return EvalIntExpression(context, *kept);
    }
    double floating(const QString& side, const ArithmeticPlan*& kept) const {
        if (!kept) kept = &cache.arithmetic(side);
        return EvalDoubleExpression(context, *kept);
    }
    QString text(const QString& side, const StringPlan*& kept) const {
        if (!kept) kept = &cache.string(side);
        return EvalStringExpression(context, side, *kept);
    }
};

// A bare value: true above zero, or with "!" exactly at zero; a negative value is false either way.
template <class Sides> bool truthTest(RunContext& context, const ComparisonPlan& plan, const Sides& sides) {
    const auto decide = [&plan](auto value) { return plan.negated ? value == 0 : value > 0; };
    const auto integer = context.intVars.constFind(plan.tested);
    if (integer != context.intVars.constEnd()) return decide(*integer);
    const auto real = context.doubleVars.constFind(plan.tested);
    if (real != context.doubleVars.constEnd()) return decide(*real);
    return decide(sides.integer(plan.tested, plan.testedPlan));
}

template <class Sides> bool evaluateComparison(RunContext& context, const ComparisonPlan& plan, const Sides& sides) {
    switch (plan.kind) {
    case ComparisonPlan::Kind::Truth:
        return truthTest(context, plan, sides);
    case ComparisonPlan::Kind::Never:
        return false;
    case ComparisonPlan::Kind::Compare:
        break;
    }
    // The left side is evaluated before the right, as everywhere else in the language: x++==x reads the
    // incremented x on the right. Both sides are evaluated, errors and all, also when the result is false.
    // The typing tests have no effects, so their order is free: kept decisions are cheaper to ask first,
    // the variable stores cheaper than deciding the texts anew.
    const auto byVariable = [&](const auto& store) { return store.contains(plan.left) || store.contains(plan.right); };
    bool result = false;
    if (plan.integerByText(context.language) || byVariable(context.intVars)) {
        const int l = sides.integer(plan.left, plan.leftArithmetic);
        result = compareNumbers(plan.op, l, sides.integer(plan.right, plan.rightArithmetic));
    } else if (plan.doubleByText() || byVariable(context.doubleVars)) {
        const double l = sides.floating(plan.left, plan.leftArithmetic);
        result = compareNumbers(plan.op, l, sides.floating(plan.right, plan.rightArithmetic));
    } else {
        const QString l = sides.text(plan.left, plan.leftString);
        result = compareTexts(plan.op, l, sides.text(plan.right, plan.rightString));
    }
    if (plan.operatorFirst) return false; // an operator in front decides nothing
    return result != plan.negated;
}

// The "||" and "&&" parts from left to right, stopping at the first that decides. part(i) evaluates part i.
template <class Part> bool evaluateParts(int count, bool andFlag, bool orMode, Part&& part) {
    if (count == 0) return false;
    const bool single = count == 1;
    bool allTrue = true;
    for (int i = 0; i < count; ++i) {
        const bool value = part(i);
        if (!value && andFlag) return false;
        if (value && (orMode || single)) return true;
        if (!value && single) return false;
        allTrue = allTrue && value;
    }
    return allTrue && andFlag;
}

bool evaluateKeptCondition(RunContext& context, EvaluatorCache& cache, const ConditionPlan& plan) {
    std::vector<char> values(plan.groups.size());
    for (size_t k = 0; k < plan.groups.size(); ++k) {
        if (!plan.groupPlans[k]) plan.groupPlans[k] = &cache.condition(plan.groups[k]);
        values[k] = EvalCondition(context, plan.groups[k], *plan.groupPlans[k]);
    }
    const auto digit = [&](int k) { return values[k] ? QStringLiteral("1") : QStringLiteral("0"); };
    // The reduction goes on from the text with the groups written out, which is a condition text again.
    if (plan.rewrite) return EvalCondition(context, WriteOut(plan.rewritten, digit));
    const KeptSides sides{context, cache};
    return evaluateParts(static_cast<int>(plan.parts.size()), plan.andFlag, plan.orMode, [&](int i) {
        const ConditionPart& part = plan.parts[static_cast<size_t>(i)];
        if (part.withValues) {
            return evaluateComparison(context, cache.comparison(WriteOut(part.cells, digit)), sides);
        }
        if (!part.comparison) part.comparison = &cache.comparison(part.text);
        return evaluateComparison(context, *part.comparison, sides);
    });
}

} // namespace

bool EvalComparison(RunContext& context, const QString& text) {
    EvaluatorCache& cache = CacheOf(context);
    return evaluateComparison(context, cache.comparison(text), KeptSides{context, cache});
}

bool EvalCondition(RunContext& context, const QString& text) {
    return EvalCondition(context, text, CacheOf(context).condition(text));
}

bool EvalCondition(RunContext& context, const QString&, const ConditionPlan& plan) {
    // Sub-conditions nest by recursion: bounded like every other nesting of the evaluators.
    const DepthGuard guard(context);
    if (guard.tooDeep()) return false;
    return evaluateKeptCondition(context, CacheOf(context), plan);
}
