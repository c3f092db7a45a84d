#include "conditions.h"

#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"

namespace {

enum class Op { Equal, NotEqual, GreaterOrEqual, LessOrEqual, Greater, Less };

// Where a comparison operator stands, leftmost first; at one position the two-character operators win.
struct OperatorSplit {
    int separators = 0; // how many operators the text holds
    int position = -1;  // of the first one
    int length = 0;
    Op op = Op::Equal;
};

OperatorSplit splitAtOperators(const QString& text) {
    OperatorSplit split;
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        const bool twoChars =
            i + 1 < n && text[i + 1] == QLatin1Char('=') &&
            (c == QLatin1Char('=') || c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<'));
        Op op;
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

bool isIntegerLiteral(const QString& text) {
    return MatchValuePattern(ValuePattern::IntLiteral, text);
}
bool isDecimalLiteral(const QString& text) {
    return MatchValuePattern(ValuePattern::DecimalLiteral, text);
}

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

bool compare(RunContext& context, Op op, const QString& left, const QString& right) {
    // The left side is evaluated before the right, as everywhere else in the language: x++==x reads the
    // incremented x on the right.
    if (context.intVars.contains(left) || context.intVars.contains(right) || isIntegerLiteral(left) ||
        isIntegerLiteral(right) || IsIntFunctionCall(context.language, left)) {
        const int l = EvalIntExpression(context, left);
        return compareNumbers(op, l, EvalIntExpression(context, right));
    }
    if (context.doubleVars.contains(left) || context.doubleVars.contains(right) || isDecimalLiteral(left) ||
        isDecimalLiteral(right)) {
        const double l = EvalDoubleExpression(context, left);
        return compareNumbers(op, l, EvalDoubleExpression(context, right));
    }
    const QString l = EvalStringExpression(context, left);
    return compareTexts(op, l, EvalStringExpression(context, right));
}

// A bare value: true above zero, or with "!" exactly at zero; a negative value is false either way.
bool truthTest(RunContext& context, const QString& text, bool negated) {
    const auto decide = [negated](auto value) { return negated ? value == 0 : value > 0; };
    const auto integer = context.intVars.constFind(text);
    if (integer != context.intVars.constEnd()) return decide(*integer);
    const auto real = context.doubleVars.constFind(text);
    if (real != context.doubleVars.constEnd()) return decide(*real);
    return decide(EvalIntExpression(context, text));
}

// A parenthesis pair with no "(" between its two ends: some "(" stands before some ")".
bool holdsGroup(const QString& text) {
    const int open = text.indexOf(QLatin1Char('('));
    return open >= 0 && text.lastIndexOf(QLatin1Char(')')) > open;
}

} // namespace

bool EvalComparison(RunContext& context, const QString& text) {
    QString comparison = text;
    bool negated = false;
    if (comparison.startsWith(QLatin1Char('!'))) {
        comparison = comparison.mid(1).trimmed();
        negated = true;
    }
    const OperatorSplit split = splitAtOperators(comparison);
    if (split.separators == 0) return truthTest(context, comparison, negated);
    if (split.separators > 1) return false;
    const QString left = comparison.left(split.position).trimmed();
    const QString right = comparison.mid(split.position + split.length).trimmed();
    const bool result = compare(context, split.op, left, right); // both sides are evaluated, errors and all
    if (split.position == 0) return false;                       // an operator in front decides nothing
    return result != negated;
}

bool EvalCondition(RunContext& context, const QString& text) {
    // Sub-conditions nest by recursion: bounded like every other nesting of the evaluators.
    const DepthGuard guard(context);
    if (guard.tooDeep()) return false;
    QString reduced = text;
    const QLatin1String orOp("||"), andOp("&&");
    if (reduced.contains(orOp) || reduced.contains(andOp)) {
        while (holdsGroup(reduced)) {
            const QString group = FirstParenGroup(reduced);
            if (group.isEmpty()) break; // cannot happen while a pair exists; never loop without progress
            const bool value = EvalCondition(context, group.mid(1, group.size() - 2));
            reduced.replace(group, value ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    const bool andFlag = reduced.contains(andOp);
    QStringList parts;
    bool orMode = false;
    if (reduced.contains(orOp)) {
        parts = reduced.split(orOp, Qt::SkipEmptyParts);
        orMode = true;
    } else if (andFlag) {
        parts = reduced.split(andOp, Qt::SkipEmptyParts);
    } else {
        parts.append(reduced);
    }
    if (parts.isEmpty()) return false;
    const bool single = parts.size() == 1;
    bool allTrue = true;
    for (const QString& part : parts) {
        const bool value = EvalComparison(context, part.trimmed());
        if (!value && andFlag) return false;
        if (value && (orMode || single)) return true;
        if (!value && single) return false;
        allTrue = allTrue && value;
    }
    return allTrue && andFlag;
}
