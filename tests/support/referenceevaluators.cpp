#include "referenceevaluators.h"

#include "expr/arithmetic.h"
#include "expr/depthguard.h"
#include "expr/listexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/language.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "runtime/wholetextpattern.h"

#include <QRegularExpression>
#include <climits>
#include <cstdint>

namespace reference {

namespace {

using P = ValuePattern;

// A pattern found anywhere in the text, "." matching line breaks and \s every Unicode blank as in the
// language's own patterns.
bool foundAnywhere(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}
QRegularExpression anywhere(const char* source) {
    return QRegularExpression(QString::fromUtf8(source), QRegularExpression::DotMatchesEverythingOption |
                                                             QRegularExpression::UseUnicodePropertiesOption);
}

// --- term chains ----------------------------------------------------------------------------------

struct Branch {
    const SpecialVariable* special = nullptr;
    const ValueFunctionForm* function = nullptr;
    QString arguments;
    bool found() const { return special || function; }
};

Branch branchOf(RunContext& context, const QString& term, unsigned valueContext) {
    Branch branch;
    branch.special = context.language.special(term, valueContext);
    if (!branch.special) branch.function = context.language.matchFunction(term, valueContext, &branch.arguments);
    return branch;
}

template <class Handler>
Handler handlerOf(RunContext& context, const QString& term, const Branch& branch, Handler SpecialVariable::*special,
                  Handler ValueFunctionForm::*function) {
    const Handler handler = branch.special    ? branch.special->*special
                            : branch.function ? branch.function->*function
                                              : nullptr;
    if (branch.found() && !handler) context.ReportLineError(NotBuiltMessage(term));
    return handler;
}

bool isNumberLiteral(const QString& text) {
    return MatchValuePattern(P::IntLiteral, text) || MatchValuePattern(P::DecimalLiteral, text);
}

// --- arithmetic -----------------------------------------------------------------------------------

struct IntRules {
    using Value = int;
    static IntStore& store(RunContext& context) { return context.intVars; }
    static Value literal(const QString& text, bool decimal) {
        return decimal ? TruncateToInt(text.toDouble()) : text.toInt(nullptr, 10);
    }
    static Value term(RunContext& context, const QString& text) { return reference::IntValue(context, text); }
    static Value evaluate(RunContext& context, const QString& text) {
        return reference::EvalIntExpression(context, text);
    }
    static QString write(Value value) { return QString::number(value, 10); }
    static Value step(Value value, int delta) {
        return static_cast<int>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
    }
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
        return a == INT_MIN && b == -1 ? INT_MIN : a / b;
    }
};

struct DoubleRules {
    using Value = double;
    static DoubleStore& store(RunContext& context) { return context.doubleVars; }
    static Value literal(const QString& text, bool) { return text.toDouble(); }
    static Value term(RunContext& context, const QString& text) { return reference::DoubleValue(context, text); }
    static Value evaluate(RunContext& context, const QString& text) {
        return reference::EvalDoubleExpression(context, text);
    }
    static QString write(Value value) { return QString::number(value, 'g', 6); }
    static Value step(Value value, int delta) { return value + delta; }
    static Value add(Value a, Value b) { return a + b; }
    static Value subtract(Value a, Value b) { return a - b; }
    static Value multiply(Value a, Value b) { return a * b; }
    static Value divide(RunContext&, const QString&, Value a, Value b) { return a / b; }
};

// Increment (delta 1) or decrement (-1) when the text is one, of a variable of the evaluator's own store.
template <class Rules> bool step(RunContext& context, const QString& text, typename Rules::Value& value) {
    QString name;
    int delta = 0;
    if (MatchValuePattern(P::PostIncrement, text, &name) || MatchValuePattern(P::PreIncrement, text, &name))
        delta = 1;
    else if (MatchValuePattern(P::PostDecrement, text, &name) || MatchValuePattern(P::PreDecrement, text, &name))
        delta = -1;
    if (delta == 0) return false;
    auto& store = Rules::store(context);
    if (!store.contains(name)) {
        context.ReportLineError(name + QStringLiteral(" 变量未定义"));
        value = 0;
        return true;
    }
    value = Rules::step(store.value(name), delta);
    store.insert(name, value);
    return true;
}

template <class Rules> typename Rules::Value arithmetic(RunContext& context, const QString& text) {
    using Value = typename Rules::Value;
    static const QRegularExpression operatorGroup = anywhere(R"([+\-\*/]\s*(\(.+\)).*)");
    static const QRegularExpression leadingGroup = CompileWholeTextPattern(R"(^(\(.+\)).*)");
    static const QRegularExpression product = CompileWholeTextPattern(R"(^.+[\*/].+)");
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    QString l = text.trimmed();
    if (l.isEmpty()) return 0;
    if (MatchValuePattern(P::IntLiteral, l)) return Rules::literal(l, false);
    if (MatchValuePattern(P::DecimalLiteral, l)) return Rules::literal(l, true);
    Value stepped = 0;
    if (step<Rules>(context, l, stepped)) return stepped;
    const Language& language = context.language;
    if (IsIntFunctionCall(language, l) || IsSpreadsheetCall(language, l) || IsCsvCall(language, l))
        return Rules::term(context, l);

    while (foundAnywhere(operatorGroup, l) || leadingGroup.match(l).hasMatch()) {
        const QString group = reference::FirstParenGroup(l);
        if (group.isEmpty()) break;
        const Value value = Rules::evaluate(context, group.mid(1, group.size() - 2));
        l.replace(group, Rules::write(value));
    }
    while (product.match(l).hasMatch()) {
        const QString term = reference::FirstProductTerm(l);
        if (term.isEmpty()) break;
        const QChar op = term.contains(QLatin1Char('*')) ? QLatin1Char('*') : QLatin1Char('/');
        const int at = term.indexOf(op);
        const Value left = Rules::term(context, term.left(at).trimmed());
        const Value right = Rules::term(context, term.mid(at + 1).trimmed());
        const Value value =
            op == QLatin1Char('*') ? Rules::multiply(left, right) : Rules::divide(context, term, left, right);
        l.replace(l.indexOf(term), term.size(), Rules::write(value));
    }

    QString ops = l;
    ops.remove(QRegularExpression(QStringLiteral("[^+\\-]")));
    if (!ops.isEmpty()) ops.prepend(QLatin1Char('+'));
    const QStringList parts = l.split(QRegularExpression(QStringLiteral("[+\\-]")));
    Value sum = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const Value v = Rules::term(context, parts[i].trimmed());
        sum = ops.isEmpty() || ops[i] == QLatin1Char('+') ? Rules::add(sum, v) : Rules::subtract(sum, v);
    }
    return sum;
}

// --- strings --------------------------------------------------------------------------------------

QString stepCharacter(RunContext& context, const QString& name, int delta) {
    if (!context.stringVars.contains(name)) {
        context.ReportLineError(name + QStringLiteral(" 变量未定义"));
        return QString();
    }
    const QString value = context.stringVars.value(name);
    QString stepped;
    if (!value.isEmpty()) {
        const bool pair = value.size() >= 2 && value[0].isHighSurrogate() && value[1].isLowSurrogate();
        QByteArray bytes = ToLocal8Bit(value.left(pair ? 2 : 1));
        if (!bytes.isEmpty()) {
            bytes[0] = static_cast<char>((static_cast<unsigned char>(bytes[0]) + delta) & 0xFF);
            if (bytes.at(0) != '\0') stepped = FromLocal8Bit(bytes);
        }
    }
    context.stringVars.insert(name, stepped);
    return stepped;
}

QString controlText(const QString& value) {
    if (value == QLatin1String("\\r\\n")) return QStringLiteral("\r\n");
    if (value == QLatin1String("\\r")) return QStringLiteral("\r");
    if (value == QLatin1String("\\n")) return QStringLiteral("\n");
    return value;
}

int quotes(const QString& text) {
    return text.count(QLatin1Char('"'));
}

QString concatenation(RunContext& context, const QString& text) {
    QString ops = text;
    ops.remove(QRegularExpression(QStringLiteral("[^+\\-]")));
    if (!ops.isEmpty()) ops.prepend(QLatin1Char('+'));
    // The parts with where they stand, so that a literal cut by a sign inside its quotes is taken back from the
    // text, signs and all.
    struct Part {
        int start, end;
    };
    QVector<Part> parts;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != QLatin1Char('+') && text[i] != QLatin1Char('-')) continue;
        if (i > start) parts.append({start, i});
        start = i + 1;
    }
    QString result;
    for (int j = 0; j < parts.size();) {
        int last = j;
        if (quotes(text.mid(parts[j].start, parts[j].end - parts[j].start)) == 1)
            for (int i = j + 1; i < parts.size(); ++i) {
                last = i;
                if (quotes(text.mid(parts[i].start, parts[i].end - parts[i].start)) == 1) break;
            }
        const QString term = text.mid(parts[j].start, parts[last].end - parts[j].start).trimmed();
        const QString value = controlText(reference::StringValue(context, term));
        if (ops.isEmpty() || ops[j] == QLatin1Char('+')) {
            CheckTextSize(qint64(result.size()) + value.size());
            result += value;
        } else if (!value.isEmpty()) {
            result.remove(value, Qt::CaseSensitive);
        }
        j = last + 1;
    }
    return result;
}

// --- conditions -----------------------------------------------------------------------------------

enum class Typing { Integer, Floating, Text };

Typing typingOf(RunContext& context, const QString& left, const QString& right) {
    const Language& language = context.language;
    if (context.intVars.contains(left) || context.intVars.contains(right) || MatchValuePattern(P::IntLiteral, left) ||
        MatchValuePattern(P::IntLiteral, right) || IsIntFunctionCall(language, left))
        return Typing::Integer;
    if (context.doubleVars.contains(left) || context.doubleVars.contains(right) ||
        MatchValuePattern(P::DecimalLiteral, left) || MatchValuePattern(P::DecimalLiteral, right))
        return Typing::Floating;
    return Typing::Text;
}

template <class T> bool compareNumbers(const QString& op, T l, T r) {
    if (op == QLatin1String("==")) return l == r;
    if (op == QLatin1String("!=")) return l != r;
    if (op == QLatin1String(">=")) return l >= r;
    if (op == QLatin1String("<=")) return l <= r;
    if (op == QLatin1String(">")) return l > r;
    return l < r;
}

bool compareTexts(const QString& op, const QString& l, const QString& r) {
    if (op == QLatin1String("==")) return l == r;
    if (op == QLatin1String("!=")) return l != r;
    if (op == QLatin1String(">=")) return l.indexOf(r) != -1;
    if (op == QLatin1String("<=")) return r.indexOf(l) != -1;
    if (op == QLatin1String(">")) return l.indexOf(r) != -1 && l != r;
    return r.indexOf(l) != -1 && l != r;
}

} // namespace

QString FirstParenGroup(const QString& text) {
    const QString t = text.trimmed();
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] != QLatin1Char('(')) continue;
        int depth = 1;
        for (int k = i + 1; k < t.size(); ++k) {
            if (t[k] == QLatin1Char('(')) {
                ++depth;
            } else if (t[k] == QLatin1Char(')')) {
                if (depth == 1) return t.mid(i, k - i + 1);
                --depth;
            }
        }
    }
    return QString();
}

QString FirstProductTerm(const QString& text) {
    const QString t = text.trimmed();
    int k = -1;
    for (int i = 0; i < t.size() && k < 0; ++i)
        if (t[i] == QLatin1Char('*') || t[i] == QLatin1Char('/')) k = i;
    if (k < 0) return QString();
    int start = 0;
    for (int i = k - 1; i >= 0; --i)
        if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-') || t[i] == QLatin1Char('=')) {
            start = i + 1;
            break;
        }
    if (k == t.size() - 1) return QString();
    for (int i = k + 1; i < t.size(); ++i)
        if (QStringLiteral("+-*/;").contains(t[i])) return t.mid(start, i - start);
    return t.mid(start);
}

int EvalIntExpression(RunContext& context, const QString& text) {
    return arithmetic<IntRules>(context, text);
}

double EvalDoubleExpression(RunContext& context, const QString& text) {
    return arithmetic<DoubleRules>(context, text);
}

QString EvalStringExpression(RunContext& context, const QString& text) {
    static const QRegularExpression singleLiteral = CompileWholeTextPattern(R"re(^"[^"]*"$)re");
    static const QRegularExpression recogniseChar = CompileWholeTextPattern(R"(^recognisechar\((.+)\)$)");
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    if (text.isEmpty()) return QString();
    if (singleLiteral.match(text).hasMatch()) return text.mid(1, text.size() - 2);
    if (isNumberLiteral(text)) return text;
    if (recogniseChar.match(text).hasMatch()) return reference::StringValue(context, text);
    QString name;
    if (MatchValuePattern(P::PostIncrement, text, &name) || MatchValuePattern(P::PreIncrement, text, &name))
        return stepCharacter(context, name, 1);
    if (MatchValuePattern(P::PostDecrement, text, &name) || MatchValuePattern(P::PreDecrement, text, &name))
        return stepCharacter(context, name, -1);
    const Language& language = context.language;
    if (IsStringFunctionCall(language, text) || IsSpreadsheetCall(language, text) || IsCsvCall(language, text))
        return reference::StringValue(context, text);
    return concatenation(context, text);
}

bool EvalComparison(RunContext& context, const QString& text) {
    static const QRegularExpression operators(QStringLiteral("(==)|(!=)|(>=)|(<=)|(>)|(<)"));
    QString comparison = text;
    bool negated = false;
    if (comparison.startsWith(QLatin1Char('!'))) {
        comparison = comparison.mid(1).trimmed();
        negated = true;
    }
    const QStringList parts = comparison.split(operators);
    if (parts.size() == 1) {
        if (context.intVars.contains(comparison)) {
            const int v = context.intVars.value(comparison);
            return negated ? v == 0 : v > 0;
        }
        if (context.doubleVars.contains(comparison)) {
            const double v = context.doubleVars.value(comparison);
            return negated ? v == 0 : v > 0;
        }
        const int v = reference::EvalIntExpression(context, comparison);
        return negated ? v == 0 : v > 0;
    }
    if (parts.size() != 2) return false;
    const QRegularExpressionMatch found = operators.match(comparison);
    const QString op = found.captured(0);
    const QString left = parts[0].trimmed(), right = parts[1].trimmed();
    bool result = false;
    switch (typingOf(context, left, right)) {
    case Typing::Integer: {
        const int l = reference::EvalIntExpression(context, left);
        result = compareNumbers(op, l, reference::EvalIntExpression(context, right));
        break;
    }
    case Typing::Floating: {
        const double l = reference::EvalDoubleExpression(context, left);
        result = compareNumbers(op, l, reference::EvalDoubleExpression(context, right));
        break;
    }
    case Typing::Text: {
        const QString l = reference::EvalStringExpression(context, left);
        result = compareTexts(op, l, reference::EvalStringExpression(context, right));
        break;
    }
    }
    if (found.capturedStart(0) == 0) return false; // an operator in front decides nothing
    return result != negated;
}

bool EvalCondition(RunContext& context, const QString& text) {
    static const QRegularExpression pair = CompileWholeTextPattern(R"(^.*(\([^\(]*\)).*)");
    const DepthGuard guard(context);
    if (guard.tooDeep()) return false;
    QString reduced = text;
    const QLatin1String orOp("||"), andOp("&&");
    if (reduced.contains(orOp) || reduced.contains(andOp)) {
        while (pair.match(reduced).hasMatch()) {
            const QString group = reference::FirstParenGroup(reduced);
            if (group.isEmpty()) break;
            const bool value = reference::EvalCondition(context, group.mid(1, group.size() - 2));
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
        const bool value = reference::EvalComparison(context, part.trimmed());
        if (!value && andFlag) return false;
        if (value && (orMode || single)) return true;
        if (!value && single) return false;
        allTrue = allTrue && value;
    }
    return allTrue && andFlag;
}

QStringList EvalListExpression(RunContext& context, const QString& text) {
    if (text == QLatin1String("NULL")) return QStringList();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) {
        QStringList list;
        for (const QString& element : SplitArguments(text.mid(1, text.size() - 2))) {
            const QString value = reference::StringValue(context, element);
            CheckListGrowth(list, value);
            list.append(value);
        }
        return list;
    }
    return ::EvalListExpression(context, text); // a listing of files, or the line error
}

QString StringValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return QString();
    QString inside;
    if (MatchValuePattern(P::Quoted, term, &inside)) return inside;
    if (isNumberLiteral(term)) return term;
    if (context.stringVars.contains(term)) return context.stringVars.value(term);
    if (context.intVars.contains(term)) return QString::number(context.intVars.value(term), 10);
    if (context.doubleVars.contains(term)) return QString::number(context.doubleVars.value(term), 'g', 6);
    const Branch branch = branchOf(context, term, InText);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::text, &ValueFunctionForm::text)) {
        QString value = handler(context, term, branch.arguments);
        CheckTextSize(value.size());
        return value;
    }
    if (branch.found()) return QString();
    context.ReportLineError(term + QStringLiteral(" string参数不正确"));
    return term;
}

int IntValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0;
    if (MatchValuePattern(P::IntLiteral, term)) return term.toInt(nullptr, 10);
    if (MatchValuePattern(P::DecimalLiteral, term)) return TruncateToInt(term.toDouble());
    if (context.intVars.contains(term)) return context.intVars.value(term);
    if (context.doubleVars.contains(term)) return TruncateToInt(context.doubleVars.value(term));
    if (context.stringVars.contains(term)) return context.stringVars.value(term).toInt(nullptr, 10);
    const Branch branch = branchOf(context, term, InInteger);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::integer, &ValueFunctionForm::integer))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0;
    return term.toInt(nullptr, 10);
}

double DoubleValue(RunContext& context, const QString& term) {
    DepthGuard guard(context);
    if (guard.tooDeep()) return 0.0;
    if (isNumberLiteral(term)) return term.toDouble();
    if (context.doubleVars.contains(term)) return context.doubleVars.value(term);
    if (context.intVars.contains(term)) return context.intVars.value(term);
    if (context.stringVars.contains(term)) return context.stringVars.value(term).toDouble();
    const Branch branch = branchOf(context, term, InDouble);
    if (const auto handler = handlerOf(context, term, branch, &SpecialVariable::floating, &ValueFunctionForm::floating))
        return handler(context, term, branch.arguments);
    if (branch.found()) return 0.0;
    return term.toDouble();
}

} // namespace reference
