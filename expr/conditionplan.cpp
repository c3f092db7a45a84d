/*
 * Turns the text of a condition into a plan, so that evaluating it again needs no new scan of the
 * text. CompileCondition takes parenthesised groups out into placeholders, splits what is left at
 * "||" or "&&", and hands the pieces to addPart, which settles a part without placeholders at once
 * through DecideComparison and keeps the others as templates. Group plans and typing answers are
 * filled in later in mutable members, so a plan is still written to while it is evaluated through
 * a const reference.
 */
#include "conditionplan.h"

#include "expr/textmemo.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"
#include "runtime/variablestore.h"

namespace {

// Where the comparison operators stand, leftmost first; at one position the two-character operators win.
struct OperatorSplit {
    int separators = 0; // how many operators the text holds
    int position = -1;  // of the first one
    int length = 0;
    ComparisonOperator op = ComparisonOperator::Equal;
};

// Scans the whole text, since the count matters as much as the first position: DecideComparison
// treats two operators or more as a case of its own. A lone "=" or "!" is no operator and is
// passed over. For "x>=10" this gives position 1, length 2 and GreaterOrEqual.
OperatorSplit splitAtOperators(const QString& text) {
    using Op = ComparisonOperator;
    OperatorSplit split;
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        const bool twoChars =
            i + 1 < n && text[i + 1] == QLatin1Char('=') &&
            (c == QLatin1Char('=') || c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<'));
        Op op = Op::Equal;
        int length = 0;
        if (twoChars) {
            length = 2;
            op = c == QLatin1Char('=')   ? Op::Equal
                 : c == QLatin1Char('!') ? Op::NotEqual
                 : c == QLatin1Char('>') ? Op::GreaterOrEqual
                                         : Op::LessOrEqual;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            length = 1;
            op = c == QLatin1Char('>') ? Op::Greater : Op::Less;
        }
        if (length == 0) {
            ++i;
            continue;
        }
        if (split.separators++ == 0) {
            split.position = i;
            split.length = length;
            split.op = op;
        }
        i += length;
    }
    return split;
}

// Position of the first "aa" (a two-character operator) at or after from; -1 for none.
int find(const Cells& cells, char32_t a, size_t from) {
    // Written as i + 1 < size() because size() - 1 would wrap round on empty cells.
    for (size_t i = from; i + 1 < cells.size(); ++i)
        if (cells[i] == a && cells[i + 1] == a) return static_cast<int>(i);
    return -1;
}

void addPart(RunContext& context, ConditionPlan& plan, const Cells& cells, Span span) {
    span = TrimmedSpan(CellCodes{cells}, span);
    ConditionPart part;
    part.withValues = HoldsPlaceholder(cells, span);
    if (part.withValues)
        part.cells = CellsIn(cells, span);
    else
        part.comparison = DecideComparison(context, PlainText(cells, span));
    plan.parts.push_back(std::move(part));
}

// Split at every "aa", empty parts skipped (QString::split with Qt::SkipEmptyParts).
void splitInto(RunContext& context, ConditionPlan& plan, const Cells& cells, char32_t a) {
    size_t start = 0;
    for (;;) {
        const int at = find(cells, a, start);
        const size_t end = at < 0 ? cells.size() : static_cast<size_t>(at);
        // The length is tested before addPart trims, so only parts of no characters at all are
        // skipped; one made of blanks is still added.
        if (end > start) addPart(context, plan, cells, Span{static_cast<int>(start), static_cast<int>(end)});
        if (at < 0) break;
        start = end + 2;
    }
}

} // namespace

bool ComparisonPlan::integerByText(const Language& language) const {
    // -1 means not worked out yet. The first answer is kept, so later calls do not look at the
    // language passed to them.
    if (integerByText_ < 0)
        integerByText_ = MatchValuePattern(ValuePattern::IntLiteral, left) ||
                         MatchValuePattern(ValuePattern::IntLiteral, right) || IsIntFunctionCall(language, left);
    return integerByText_;
}

bool ComparisonPlan::doubleByText() const {
    if (doubleByText_ < 0)
        doubleByText_ = MatchValuePattern(ValuePattern::DecimalLiteral, left) ||
                        MatchValuePattern(ValuePattern::DecimalLiteral, right);
    return doubleByText_;
}

ComparisonPlan DecideComparison(RunContext& context, const QString& text) {
    ComparisonPlan plan;
    QString comparison = text;
    // One leading "!" negates the whole comparison, not just its left side: "!a==b" becomes a==b
    // with negated set. It is cut off before the operators are sought, so split.position counts
    // from the text after it.
    if (comparison.startsWith(QLatin1Char('!'))) {
        comparison = comparison.mid(1).trimmed();
        plan.negated = true;
    }
    const OperatorSplit split = splitAtOperators(comparison);
    if (split.separators == 0) {
        plan.kind = ComparisonPlan::Kind::Truth;
        plan.tested = comparison;
        plan.testedVariable = context.variables.plannedSlot(plan.tested);
    } else if (split.separators > 1) {
        // The sides stay empty and no slots are looked up, as evaluateComparison returns false for
        // this kind before it reads them or negated.
        plan.kind = ComparisonPlan::Kind::Never;
    } else {
        plan.kind = ComparisonPlan::Kind::Compare;
        plan.left = comparison.left(split.position).trimmed();
        plan.right = comparison.mid(split.position + split.length).trimmed();
        plan.op = split.op;
        plan.operatorFirst = split.position == 0;
        plan.leftVariable = context.variables.plannedSlot(plan.left);
        plan.rightVariable = context.variables.plannedSlot(plan.right);
    }
    plan.bytes = sizeof(ComparisonPlan) + TextBytes(plan.tested) + TextBytes(plan.left) + TextBytes(plan.right);
    return plan;
}

const ConditionPlan& ConditionPlan::group(RunContext& context, size_t k) const {
    if (groupPlans_.size() < groups.size()) groupPlans_.resize(groups.size());
    // k must be below groups.size(). Each plan is a heap object of its own, so a returned
    // reference stays good while the plans of other groups are made.
    if (!groupPlans_[k]) groupPlans_[k] = std::make_unique<ConditionPlan>(CompileCondition(context, groups[k]));
    return *groupPlans_[k];
}

ConditionPlan CompileCondition(RunContext& context, const QString& text, bool reducing) {
    ConditionPlan plan;
    Cells cells = CellsOf(text);
    // Without "||" or "&&" the parentheses are left to the evaluators of the sides: in
    // "(a+b)*2>c", reducing (a+b) to 1 or 0 would lose its value. The reducing flag covers a text
    // whose operators have gone, as when "(a&&b)>(c+(a&&b))" has been written out as "1>(c+1)".
    if (reducing || find(cells, '|', 0) >= 0 || find(cells, '&', 0) >= 0) {
        while (HoldsGroup(CellCodes{cells})) {
            const Span group = FirstParenGroupSpan(CellCodes{cells});
            if (group.isEmpty()) break; // cannot happen while a pair exists
            // In "(a>1)||((a>1)&&b)" the first reduction also replaces the (a>1) inside the second
            // group, which then has no fixed text to plan. evaluateCondition works out the groups
            // found so far and goes on from rewritten, not from the parts.
            if (HoldsPlaceholder(cells, group)) {
                plan.rewrite = true;
                plan.rewritten = cells;
                break;
            }
            plan.groups.push_back(PlainText(cells, Span{group.begin + 1, group.end - 1}));
            // Comes after the push, as the placeholder's number is the index of the group just
            // added, by which the evaluator finds its value.
            cells = ReplacedEverywhere(cells, group, kFirstPlaceholder + static_cast<char32_t>(plan.groups.size() - 1));
        }
    }
    // Looked for only after the groups are out, so a "&&" inside one does not count: "(a&&b)||c"
    // leaves andFlag false.
    plan.andFlag = find(cells, '&', 0) >= 0;
    if (find(cells, '|', 0) >= 0) {
        plan.orMode = true;
        splitInto(context, plan, cells, '|');
    } else if (plan.andFlag) {
        splitInto(context, plan, cells, '&');
    } else {
        addPart(context, plan, cells, Span{0, static_cast<int>(cells.size())});
    }
    plan.bytes = sizeof(ConditionPlan) + plan.rewritten.capacity() * sizeof(char32_t);
    for (const QString& group : plan.groups)
        plan.bytes += 2 * TextBytes(group); // and its plan, made later
    for (const ConditionPart& part : plan.parts)
        plan.bytes += sizeof(ConditionPart) + part.comparison.bytes + part.cells.capacity() * sizeof(char32_t);
    return plan;
}
