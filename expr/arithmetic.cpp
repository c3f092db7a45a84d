#include "arithmetic.h"

#include "runtime/language.h"
#include "runtime/runcontext.h"
#include "expr/depthguard.h"
#include "expr/stepforms.h"
#include "expr/termvalues.h"
#include "expr/valuepatterns.h"

#include <QVector>
#include <climits>
#include <cstdint>

namespace {

// The two evaluators are twins: the same steps over a different value type.
struct IntRules {
    using Value = int;
    static QMap<QString, int>& store(RunContext& context) { return context.intVars; }
    static Value literal(const QString& text, bool decimal) {
        return decimal ? TruncateToInt(text.toDouble()) : text.toInt(nullptr, 10);
    }
    static Value term(RunContext& context, const QString& text) { return IntValue(context, text); }
    static Value evaluate(RunContext& context, const QString& text) { return EvalIntExpression(context, text); }
    static QString write(Value value) { return QString::number(value, 10); }
    // 32-bit wrap-around, computed without signed overflow.
    static Value add(Value a, Value b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
    static Value subtract(Value a, Value b) {
        return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static Value multiply(Value a, Value b) {
        return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }
    static Value divide(RunContext& context, const QString& term, Value a, Value b) {
        if (b == 0) {
            context.ReportLineError(term + QStringLiteral(" 除数不能为零"));
            return 0;
        }
        if (a == INT_MIN && b == -1) // the one quotient beyond 32 bits wraps like the others
            return INT_MIN;
        return a / b;
    }
};

struct DoubleRules {
    using Value = double;
    static QMap<QString, double>& store(RunContext& context) { return context.doubleVars; }
    static Value literal(const QString& text, bool) { return text.toDouble(); }
    static Value term(RunContext& context, const QString& text) { return DoubleValue(context, text); }
    static Value evaluate(RunContext& context, const QString& text) { return EvalDoubleExpression(context, text); }
    static QString write(Value value) { return QString::number(value, 'g', 6); }
    static Value add(Value a, Value b) { return a + b; }
    static Value subtract(Value a, Value b) { return a - b; }
    static Value multiply(Value a, Value b) { return a * b; }
    static Value divide(RunContext&, const QString&, Value a, Value b) { return a / b; } // IEEE 754 infinities
};

// "[+\-\*/]\s*(\(.+\)).*" found anywhere, or "^(\(.+\)).*" for the whole text: a "(" at the start or after
// an operator and blanks, with a ")" at least two characters after it.
bool hasGroupToReduce(const QString& text) {
    const int lastClose = text.lastIndexOf(')');
    if (lastClose < 2) return false;
    if (text[0] == '(') return true;
    for (int i = 0; i < lastClose; ++i) {
        const QChar c = text[i];
        if (c != '+' && c != '-' && c != '*' && c != '/') continue;
        int j = i + 1;
        while (j < text.size() && text[j].isSpace())
            ++j;
        if (j < text.size() && text[j] == '(' && lastClose >= j + 2) return true;
    }
    return false;
}

// "^.+[\*/].+": a "*" or "/" with at least one character on each side.
bool hasProduct(const QString& text) {
    for (int i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '*' || text[i] == '/') return true;
    return false;
}

// Increment or decrement of a variable of the evaluator's own store: the new value, or 0 and a line error.
template <typename Rules> bool stepVariable(RunContext& context, const QString& l, typename Rules::Value& result) {
    QString name;
    const int delta = MatchStep(l, &name);
    if (delta == 0) return false;
    auto& store = Rules::store(context);
    auto it = store.find(name);
    if (it == store.end()) {
        context.ReportLineError(name + QStringLiteral(" 变量未定义"));
        result = 0;
        return true;
    }
    it.value() = delta > 0 ? Rules::add(it.value(), 1) : Rules::subtract(it.value(), 1);
    result = it.value();
    return true;
}

template <typename Rules> typename Rules::Value evaluate(RunContext& context, const QString& text) {
    using Value = typename Rules::Value;
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    QString l = text.trimmed();
    if (l.isEmpty()) return 0;
    if (MatchValuePattern(ValuePattern::IntLiteral, l)) return Rules::literal(l, false);
    if (MatchValuePattern(ValuePattern::DecimalLiteral, l)) return Rules::literal(l, true);
    Value stepped = 0;
    if (stepVariable<Rules>(context, l, stepped)) return stepped;
    const Language& language = context.language;
    if (IsIntFunctionCall(language, l) || IsSpreadsheetCall(language, l) || IsCsvCall(language, l))
        return Rules::term(context, l);

    while (hasGroupToReduce(l)) {
        const QString group = FirstParenGroup(l);
        if (group.isEmpty()) break;
        const Value value = Rules::evaluate(context, group.mid(1, group.size() - 2));
        l.replace(group, Rules::write(value));
    }

    while (hasProduct(l)) {
        const QString term = FirstProductTerm(l);
        if (term.isEmpty()) break;
        const bool product = term.contains('*');
        const int op = term.indexOf(product ? '*' : '/');
        const Value left = Rules::term(context, term.left(op).trimmed());
        const Value right = Rules::term(context, term.mid(op + 1).trimmed());
        const Value value = product ? Rules::multiply(left, right) : Rules::divide(context, term, left, right);
        const int at = l.indexOf(term);
        if (at < 0) break;
        l.replace(at, term.size(), Rules::write(value));
    }

    // One sign per term, the first term's being "+"; a text that starts with a sign has an empty first term.
    QString ops;
    for (QChar c : l)
        if (IsSumSign(c)) ops += c;
    if (!ops.isEmpty()) ops.prepend('+');
    Value sum = 0;
    int partStart = 0;
    int index = 0;
    for (int i = 0; i <= l.size(); ++i) {
        if (i < l.size() && !IsSumSign(l[i])) continue;
        const Value v = Rules::term(context, l.mid(partStart, i - partStart).trimmed());
        sum = (ops.isEmpty() || ops[index] == '+') ? Rules::add(sum, v) : Rules::subtract(sum, v);
        ++index;
        partStart = i + 1;
    }
    return sum;
}

} // namespace

int EvalIntExpression(RunContext& context, const QString& text) {
    return evaluate<IntRules>(context, text);
}

double EvalDoubleExpression(RunContext& context, const QString& text) {
    return evaluate<DoubleRules>(context, text);
}

QString FirstParenGroup(const QString& text) {
    const QString t = text.trimmed();
    // Every "(" pairs with the ")" that a depth count started at it reaches first; the group wanted is the
    // pair with the leftmost "(". One pass with a stack finds all pairs.
    QVector<int> open;
    int bestOpen = -1;
    int bestClose = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '(') {
            open.append(i);
        } else if (t[i] == ')' && !open.isEmpty()) {
            const int start = open.takeLast();
            if (bestOpen < 0 || start < bestOpen) {
                bestOpen = start;
                bestClose = i;
            }
        }
    }
    return bestOpen < 0 ? QString() : t.mid(bestOpen, bestClose - bestOpen + 1);
}

QString FirstProductTerm(const QString& text) {
    const QString t = text.trimmed();
    int k = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i] == '*' || t[i] == '/') {
            k = i;
            break;
        }
    if (k < 0) return QString();
    int start = 0;
    for (int i = k - 1; i >= 0; --i)
        if (t[i] == '+' || t[i] == '-' || t[i] == '=') {
            start = i + 1;
            break;
        }
    if (k == t.size() - 1) return QString();
    for (int i = k + 1; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == ';') return t.mid(start, i - start);
    }
    return t.mid(start);
}

int TruncateToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
    return static_cast<int>(value);
}
