#include "arithmeticplan.h"

#include "expr/arithmetic.h"
#include "expr/stepforms.h"
#include "expr/textmemo.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"

#include <algorithm>

namespace {

// How much of the steps that values show a plan keeps: enough for every sign of a few dozen values,
// little enough that an expression meeting ever new signs in a long run does not keep them all.
constexpr size_t kMaxPlanGrowth = size_t(1) << 20;

// Capacity rather than size, because the byte counts measure the storage held.
size_t cellBytes(const Cells& cells) {
    return cells.capacity() * sizeof(char32_t);
}

// A span of the text as the evaluators take it: trimmed.
ArithmeticOperand operandOf(RunContext& context, const Cells& cells, Span span) {
    span = TrimmedSpan(CellCodes{cells}, span);
    ArithmeticOperand operand;
    if (!HoldsPlaceholder(cells, span)) {
        operand.term = MakeTermPlan(PlainText(cells, span), context.variables);
    } else if (span.size() == 1) {
        operand.kind = ArithmeticOperand::Kind::Placeholder;
        operand.placeholder = PlaceholderIndex(cells[static_cast<size_t>(span.begin)]);
    } else {
        operand.kind = ArithmeticOperand::Kind::Mixed;
        operand.cells = CellsIn(cells, span);
    }
    return operand;
}

size_t operandBytes(const ArithmeticOperand& operand) {
    return operand.term.bytes + cellBytes(operand.cells);
}

// Replaces this one span only, unlike the replacement of groups: in "2*3+2*3" the second term
// stays and gets a product step of its own.
Cells replacedOnce(const Cells& cells, Span span, char32_t replacement) {
    Cells result(cells.begin(), cells.begin() + span.begin);
    result.push_back(replacement);
    result.insert(result.end(), cells.begin() + span.end, cells.end());
    return result;
}

// The value as "-" and digits: a "-" in front of every occurrence of the placeholder.
Cells withSign(const Cells& cells, char32_t placeholder) {
    Cells result;
    result.reserve(cells.size() + 2);
    for (const char32_t code : cells) {
        // From here on the scans see the sign as ordinary text, so a negative value can split a
        // sum or join a term just as its written digits would.
        if (code == placeholder) result.push_back('-');
        result.push_back(code);
    }
    return result;
}

void compileSum(RunContext& context, ReduceStep& step, const Cells& cells) {
    step.kind = ReduceStep::Kind::Sum;
    for (const char32_t code : cells)
        if (IsSumSignCode(code)) step.signs += QChar(static_cast<ushort>(code));
    if (!step.signs.isEmpty()) step.signs.prepend(QLatin1Char('+'));
    int partStart = 0;
    const int n = static_cast<int>(cells.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && !IsSumSignCode(cells[static_cast<size_t>(i)])) continue;
        step.parts.push_back(operandOf(context, cells, Span{partStart, i}));
        partStart = i + 1;
    }
}

// A value between a "(" and a later ")": written out, its digits may complete the text of a group found
// elsewhere ("(-2147483648)" also stands in "(-a)" once a is written back), which the template cannot see.
bool holdsEnclosedPlaceholder(const Cells& cells) {
    const auto open = std::find(cells.begin(), cells.end(), char32_t('('));
    // base() points just past the last ")", or to the beginning when there is none, which makes
    // the test below false. The range is the widest one, so a placeholder standing between two
    // separate groups counts as well.
    const auto close = std::find(cells.rbegin(), cells.rend(), char32_t(')')).base();
    return open < close && HoldsPlaceholder(cells, Span{static_cast<int>(open - cells.begin()),
                                                        static_cast<int>(close - cells.begin())});
}

bool compileGroup(RunContext& context, ReduceStep& step, const Cells& cells, int placeholders) {
    const CellCodes codes{cells};
    if (!HasGroupToReduce(codes)) return false;
    const Span group = FirstParenGroupSpan(codes);
    if (group.isEmpty()) return false;
    if (holdsEnclosedPlaceholder(cells)) {
        // Values enclosed in parentheses (the group's own included) arise where a group stood inside another
        // one; the text is then written out and evaluated from there, rather than the template trusted.
        step.kind = ReduceStep::Kind::Rewrite;
        step.after = cells;
        step.nextStage = ReduceStage::Groups;
        return true;
    }
    step.kind = ReduceStep::Kind::Group;
    step.inside = PlainText(cells, Span{group.begin + 1, group.end - 1});
    step.placeholder = placeholders;
    step.after = ReplacedEverywhere(cells, group, kFirstPlaceholder + static_cast<char32_t>(placeholders));
    step.nextStage = ReduceStage::Groups;
    return true;
}

bool compileProduct(RunContext& context, ReduceStep& step, const Cells& cells, int placeholders) {
    const CellCodes codes{cells};
    if (!HasProduct(codes)) return false;
    const Span term = FirstProductTermSpan(codes);
    if (term.isEmpty()) return false;
    // The term holds exactly one operator: the first "*" or "/" of the text. Its first occurrence in the
    // text is where it was found, so that is where its value goes.
    int op = term.begin;
    while (cells[static_cast<size_t>(op)] != '*' && cells[static_cast<size_t>(op)] != '/')
        ++op;
    step.kind = ReduceStep::Kind::Product;
    step.multiply = cells[static_cast<size_t>(op)] == '*';
    step.left = operandOf(context, cells, Span{term.begin, op});
    step.right = operandOf(context, cells, Span{op + 1, term.end});
    step.term = CellsIn(cells, term);
    step.placeholder = placeholders;
    step.after = replacedOnce(cells, term, kFirstPlaceholder + static_cast<char32_t>(placeholders));
    step.nextStage = ReduceStage::Products;
    return true;
}

size_t stepBytes(const ReduceStep& step) {
    size_t bytes = sizeof(ReduceStep) + TextBytes(step.inside) + operandBytes(step.left) + operandBytes(step.right) +
                   cellBytes(step.term) + cellBytes(step.after) + TextBytes(step.signs);
    for (const ArithmeticOperand& part : step.parts)
        bytes += sizeof(ArithmeticOperand) + operandBytes(part);
    return bytes;
}

// A part made on first use: kept while the plan's growth allows it, else in spare for one evaluation.
template <class Part>
const Part& keptOrSpare(std::unique_ptr<Part>& kept, std::unique_ptr<Part> made, size_t bytes, PlanGrowth& growth,
                        std::unique_ptr<Part>& spare) {
    if (growth.bytes + bytes > kMaxPlanGrowth) {
        spare = std::move(made);
        return *spare;
    }
    growth.bytes += bytes;
    if (growth.alsoCountedIn) *growth.alsoCountedIn += bytes;
    kept = std::move(made);
    return *kept;
}

} // namespace

ReduceStep CompileReduceStep(RunContext& context, const Cells& cells, ReduceStage stage, int placeholders) {
    ReduceStep step;
    if (!(stage == ReduceStage::Groups && compileGroup(context, step, cells, placeholders)) &&
        !compileProduct(context, step, cells, placeholders))
        compileSum(context, step, cells);
    step.bytes = stepBytes(step);
    return step;
}

const ReduceStep& ReduceStep::next(RunContext& context, bool negative, PlanGrowth& growth,
                                   std::unique_ptr<ReduceStep>& spare) const {
    std::unique_ptr<ReduceStep>& kept = next_[negative ? 1 : 0];
    if (kept) return *kept;
    const char32_t value = kFirstPlaceholder + static_cast<char32_t>(placeholder);
    auto made = std::make_unique<ReduceStep>(
        CompileReduceStep(context, negative ? withSign(after, value) : after, nextStage, placeholder + 1));
    const size_t bytes = made->bytes;
    return keptOrSpare(kept, std::move(made), bytes, growth, spare);
}

const ArithmeticPlan& ReduceStep::insidePlan(RunContext& context, PlanGrowth& growth,
                                             std::unique_ptr<ArithmeticPlan>& spare) const {
    if (inner_) return *inner_;
    auto made = std::make_unique<ArithmeticPlan>(CompileArithmetic(context, inside));
    const size_t bytes = made->bytes;
    return keptOrSpare(inner_, std::move(made), bytes, growth, spare);
}

ArithmeticPlan CompileArithmetic(RunContext& context, const QString& text) {
    ArithmeticPlan plan;
    const QString l = text.trimmed();
    const Language& language = context.language;
    if (l.isEmpty()) {
        plan.kind = ArithmeticPlan::Kind::Empty;
    } else if (MatchValuePattern(ValuePattern::IntLiteral, l)) {
        plan.kind = ArithmeticPlan::Kind::IntegerLiteral;
        plan.literalInt = l.toInt(nullptr, 10);
        plan.literalDouble = l.toDouble();
    } else if (MatchValuePattern(ValuePattern::DecimalLiteral, l)) {
        plan.kind = ArithmeticPlan::Kind::DecimalLiteral;
        plan.literalDouble = l.toDouble();
        plan.literalInt = TruncateToInt(plan.literalDouble);
    } else if ((plan.delta = MatchStep(l, &plan.name)) != 0) {
        plan.kind = ArithmeticPlan::Kind::Step;
        plan.variable = context.variables.plannedSlot(plan.name);
    } else if (IsIntFunctionCall(language, l) || IsSpreadsheetCall(language, l) || IsCsvCall(language, l)) {
        plan.kind = ArithmeticPlan::Kind::Call;
        plan.term = std::make_unique<TermPlan>(MakeTermPlan(l, context.variables));
    } else {
        plan.kind = ArithmeticPlan::Kind::Reduce;
        plan.reduce = std::make_unique<ReduceStep>(CompileReduceStep(context, CellsOf(l), ReduceStage::Groups, 0));
        ReduceStep& first = *plan.reduce;
        if (first.kind == ReduceStep::Kind::Sum && first.parts.size() == 1 &&
            first.parts[0].kind == ArithmeticOperand::Kind::Text) {
            plan.kind = ArithmeticPlan::Kind::Term; // a name or any other single term, the commonest of texts
            plan.term = std::make_unique<TermPlan>(std::move(first.parts[0].term));
            plan.reduce.reset();
        }
    }
    plan.bytes = sizeof(ArithmeticPlan) + TextBytes(plan.name) + (plan.term ? plan.term->bytes : 0) +
                 (plan.reduce ? plan.reduce->bytes : 0);
    return plan;
}
