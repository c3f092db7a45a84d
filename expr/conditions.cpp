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
#include "runtime/variablestore.h"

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

// A side's value through its plan in the context the comparison takes, made on first use.
int integerSide(RunContext& context, const QString& side, std::unique_ptr<ArithmeticPlan>& plan) {
    if (!plan) plan = std::make_unique<ArithmeticPlan>(CompileArithmetic(context, side));
    return EvalIntExpression(context, *plan);
}
double floatingSide(RunContext& context, const QString& side, std::unique_ptr<ArithmeticPlan>& plan) {
    if (!plan) plan = std::make_unique<ArithmeticPlan>(CompileArithmetic(context, side));
    return EvalDoubleExpression(context, *plan);
}
QString textSide(RunContext& context, const QString& side, std::unique_ptr<StringPlan>& plan) {
    if (!plan) plan = std::make_unique<StringPlan>(DecideString(context, side));
    return EvalStringExpression(context, *plan);
}

// A bare value: true above zero, or with "!" exactly at zero; a negative value is false either way.
bool truthTest(RunContext& context, const ComparisonPlan& plan) {
    const auto decide = [&plan](auto value) { return plan.negated ? value == 0 : value > 0; };
    if (const Variable* v = context.variables.resolve(plan.testedVariable, plan.tested)) {
        if (v->has(Variable::Integer)) return decide(v->integer);
        if (v->has(Variable::Floating)) return decide(v->floating);
    }
    return decide(integerSide(context, plan.tested, plan.testedPlan));
}

bool evaluateComparison(RunContext& context, const ComparisonPlan& plan) {
    switch (plan.kind) {
    case ComparisonPlan::Kind::Truth:
        return truthTest(context, plan);
    case ComparisonPlan::Kind::Never:
        return false;
    case ComparisonPlan::Kind::Compare:
        break;
    }
    // The left side is evaluated before the right, as everywhere else in the language: x++==x reads the
    // incremented x on the right. Both sides are evaluated, errors and all, also when the result is false.
    // The typing tests have no effects, so their order is free: the plan's own decisions first.
    const Variable* left = context.variables.resolve(plan.leftVariable, plan.left);
    const Variable* right = context.variables.resolve(plan.rightVariable, plan.right);
    const auto byVariable = [&](Variable::Kind kind) {
        return (left && left->has(kind)) || (right && right->has(kind));
    };
    bool result = false;
    if (plan.integerByText(context.language) || byVariable(Variable::Integer)) {
        const int l = integerSide(context, plan.left, plan.leftArithmetic);
        result = compareNumbers(plan.op, l, integerSide(context, plan.right, plan.rightArithmetic));
    } else if (plan.doubleByText() || byVariable(Variable::Floating)) {
        const double l = floatingSide(context, plan.left, plan.leftArithmetic);
        result = compareNumbers(plan.op, l, floatingSide(context, plan.right, plan.rightArithmetic));
    } else {
        const QString l = textSide(context, plan.left, plan.leftString);
        result = compareTexts(plan.op, l, textSide(context, plan.right, plan.rightString));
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

bool evaluateCondition(RunContext& context, const ConditionPlan& plan) {
    // One comparison alone decides, the commonest of conditions.
    if (plan.groups.empty() && plan.parts.size() == 1 && !plan.parts.front().withValues)
        return evaluateComparison(context, plan.parts.front().comparison);
    std::vector<char> values(plan.groups.size());
    for (size_t k = 0; k < plan.groups.size(); ++k)
        values[k] = EvalCondition(context, plan.group(context, k));
    const auto digit = [&](int k) { return values[k] ? QStringLiteral("1") : QStringLiteral("0"); };
    // The reduction goes on from the text with the groups written out, at the same level of nesting: a plan of
    // that text for this evaluation alone, as the values make ever other texts.
    if (plan.rewrite)
        return evaluateCondition(context, CompileCondition(context, WriteOut(plan.rewritten, digit), true));
    return evaluateParts(static_cast<int>(plan.parts.size()), plan.andFlag, plan.orMode, [&](int i) {
        const ConditionPart& part = plan.parts[static_cast<size_t>(i)];
        // A part with values is a text built as the run goes: its plan is in the run's cache.
        if (part.withValues)
            return evaluateComparison(context, CacheOf(context).comparison(WriteOut(part.cells, digit)));
        return evaluateComparison(context, part.comparison);
    });
}

} // namespace

bool EvalComparison(RunContext& context, const QString& text) {
    return evaluateComparison(context, CacheOf(context).comparison(text));
}

bool EvalCondition(RunContext& context, const QString& text) {
    return EvalCondition(context, CacheOf(context).condition(text));
}

bool EvalCondition(RunContext& context, const ConditionPlan& plan) {
    // Sub-conditions nest by recursion: bounded like every other nesting of the evaluators.
    const DepthGuard guard(context);
    if (guard.tooDeep()) return false;
    return evaluateCondition(context, plan);
}
