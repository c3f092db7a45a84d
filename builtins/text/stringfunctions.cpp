#include "stringfunctions.h"

#include "expr/arithmetic.h"
#include "expr/stringexpression.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"
#include "runtime/valuelimits.h"
#include "runtime/variablestore.h"

#include <QRegExp>
#include <QVarLengthArray>
#include <algorithm>

namespace {

// Compared with the evaluated argument exactly, so "REG" or "reg " does not select regular mode.
const QString kRegularMode = QStringLiteral("reg");

QString text(RunContext& context, const QString& expression) {
    return EvalStringExpression(context, expression);
}

// The texts of a call's string arguments in the order given, each evaluated before the next: where no argument
// can change a variable (all literals and names), read where they are held, otherwise copied as they come.
class TextArguments {
public:
    TextArguments(RunContext& context, const QString& arguments)
        : context_(context), plain_(PlainArguments(context, arguments)) {}
    const QString& operator()(const QString& expression) {
        QString& scratch = scratch_[used_++];
        return plain_ ? StringExpressionText(context_, expression, scratch) : (scratch = text(context_, expression));
    }

private:
    RunContext& context_;
    const bool plain_;
    QString scratch_[4];
    int used_ = 0;
};
int number(RunContext& context, const QString& expression) {
    return EvalIntExpression(context, expression);
}

// An upper bound of the length a regular replacement gives: every match replaced by the replacement, each of
// its back references standing for at most the whole text.
qint64 regularReplacementBound(const QString& text, QRegExp& expression, const QString& with) {
    // Each backslash counts as one whole text: for a text of 10 characters, the replacement <\1>
    // gives 4 + 1 * 10 = 14 per match. The product is taken in 64 bits so that it cannot wrap
    // round and slip under the limit.
    const qint64 perMatch = with.size() + qint64(with.count(QLatin1Char('\\'))) * text.size();
    qint64 matches = 0;
    // The end position is searched too, because an empty match can stand there: x* matches "ab" at
    // 0, 1 and 2.
    for (int at = 0; at <= text.size();) {
        const int found = expression.indexIn(text, at);
        if (found < 0) break;
        // Given up as soon as the bound is past the limit: a long text has many matches to count.
        CheckTextSize(text.size() + ++matches * perMatch);
        // An empty match has length 0; moving on by at least one keeps the loop from finding it
        // forever.
        at = found + qMax(expression.matchedLength(), 1);
    }
    // The matched text is not subtracted, so the bound may overshoot: replacing a by b in "aaa"
    // gives 3 + 3 * 1 = 6 for a result of 3.
    return text.size() + matches * perMatch;
}

} // namespace

// The length after a replacement is known, or bounded, before it is made: a text that would outgrow the
// limit is refused first.
QString ReplaceText(const QString& text, const QString& find, const QString& with, bool regular) {
    QString result = text;
    if (regular) {
        QRegExp expression(find, Qt::CaseSensitive, QRegExp::RegExp);
        CheckTextSize(regularReplacementBound(text, expression, with));
        return result.replace(expression, with);
    }
    const QString plain = find == QLatin1String("\\r\\n") ? QStringLiteral("\r\n")
                          : find == QLatin1String("\\r")  ? QStringLiteral("\r")
                          : find == QLatin1String("\\n")  ? QStringLiteral("\n")
                                                          : find;
    if (plain.isEmpty()) return result.replace(plain, with, Qt::CaseSensitive);
    // The matches are found once (a great many are counted first instead, not kept); the result is built in
    // one pass, as replacing in place moves the rest of a long text again for every few matches.
    constexpr int kKeptMatches = 4096;
    QVarLengthArray<int, 16> matches;
    int at = 0;
    while (matches.size() < kKeptMatches && (at = text.indexOf(plain, at, Qt::CaseSensitive)) >= 0) {
        matches.append(at);
        at += plain.size();
    }
    if (matches.isEmpty()) return result;
    const bool kept = matches.size() < kKeptMatches;
    const qint64 count = kept ? matches.size() : text.count(plain, Qt::CaseSensitive);
    const qint64 length = text.size() + count * (with.size() - plain.size());
    CheckTextSize(length);
    result = QString(static_cast<int>(length), Qt::Uninitialized);
    QChar* out = result.data();
    int from = 0;
    const auto replaceAt = [&](int match) {
        out = std::copy(text.constData() + from, text.constData() + match, out);
        out = std::copy(with.constData(), with.constData() + with.size(), out);
        from = match + plain.size();
    };
    if (kept)
        for (const int match : matches)
            replaceAt(match);
    else
        for (int match; (match = text.indexOf(plain, from, Qt::CaseSensitive)) >= 0;)
            replaceAt(match);
    std::copy(text.constData() + from, text.constData() + text.size(), out);
    return result;
}

// Gives the position counted from 0, or -1 when nothing is found: b in "abcabc" from 2 is at 4. A
// negative from counts back from the end, so -1 starts at the last character.
int IndexOfText(const QString& text, const QString& find, int from, bool regular) {
    if (regular) return QRegExp(find, Qt::CaseSensitive, QRegExp::RegExp).indexIn(text, from);
    return text.indexOf(find, from, Qt::CaseSensitive);
}

QString StrReplaceValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() < 3 || args.size() > 4) {
        context.ReportLineError(term + QStringLiteral(" strreplace需3-4个参数"));
        return term;
    }
    TextArguments texts(context, arguments);
    const QString& source = texts(args[0]);
    const QString& find = texts(args[1]);
    const QString& with = texts(args[2]);
    // Any mode other than "reg" is a plain replacement, without a message.
    const bool regular = args.size() == 4 && texts(args[3]) == kRegularMode;
    return ReplaceText(source, find, with, regular);
}

QString StrTrimValue(RunContext& context, const QString&, const QString& arguments) {
    QString scratch;
    return StringExpressionText(context, arguments, scratch).trimmed();
}

QString StrMidValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() < 2 || args.size() > 3) {
        context.ReportLineError(term + QStringLiteral(" strmid需2-3个参数"));
        return term;
    }
    TextArguments texts(context, arguments);
    const QString& source = texts(args[0]);
    const int start = number(context, args[1]);
    if (args.size() == 2) return source.mid(start);
    return source.mid(start, number(context, args[2]));
}

QString StrToLowerValue(RunContext& context, const QString&, const QString& arguments) {
    QString scratch;
    return StringExpressionText(context, arguments, scratch).toLower();
}

QString StrToUpperValue(RunContext& context, const QString&, const QString& arguments) {
    QString scratch;
    return StringExpressionText(context, arguments, scratch).toUpper();
}

QString StrListAtValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() != 2) return term;
    const QString& name = args[0]; // trimmed as every argument is
    const Variable* v = ArgumentVariable(context, name);
    const QStringList* list = v && v->has(Variable::List) ? &v->list : nullptr;
    if (!list) {
        context.ReportLineError(name + QStringLiteral(" strlist未定义"));
        return term;
    }
    const int index = number(context, args[1]);
    if (index < 0 || index >= list->size()) {
        context.ReportLineError(QStringLiteral(" strlistat参数2有误,需大于等于零,小于list数量") +
                                QString::number(list->size()));
        return term;
    }
    return list->at(index);
}

int StrLenValue(RunContext& context, const QString&, const QString& arguments) {
    QString scratch;
    return StringExpressionText(context, arguments, scratch).size();
}

int StrIndexOfValue(RunContext& context, const QString& term, const QString& arguments) {
    const QStringList& args = SplitArguments(context, arguments);
    if (args.size() < 3 || args.size() > 4) {
        context.ReportLineError(term + QStringLiteral(" strindexof需3-4个参数"));
        return 0;
    }
    TextArguments texts(context, arguments);
    const QString& source = texts(args[0]);
    const QString& find = texts(args[1]);
    const int from = number(context, args[2]);
    if (args.size() == 3) return IndexOfText(source, find, from, false);
    if (texts(args[3]) != kRegularMode) {
        context.ReportLineError(term + QStringLiteral(" strindexof第4个参数应为\"reg\""));
        return 0;
    }
    return IndexOfText(source, find, from, true);
}

int StrListLenValue(RunContext& context, const QString&, const QString& arguments) {
    const Variable* v = ArgumentVariable(context, arguments.trimmed());
    const QStringList* list = v && v->has(Variable::List) ? &v->list : nullptr;
    return list ? list->size() : 0;
}

// clang-format off
constexpr ValueFunctionForm kStrReplaceFunction = ValueFunctionForm("strreplace", R"(^strreplace\((.+)\)$)", "strreplace(")
    .inFamilies(StringCallFamily).asText(StrReplaceValue).colour(HighlightRun::TextFunction, 1, "strreplace");
constexpr ValueFunctionForm kStrTrimFunction = ValueFunctionForm("strtrim", R"(^strtrim\((.+)\)$)", "strtrim(")
    .inFamilies(StringCallFamily).asText(StrTrimValue).colour(HighlightRun::TextFunction, 2, "strtrim");
constexpr ValueFunctionForm kStrMidFunction = ValueFunctionForm("strmid", R"(^strmid\((.+)\)$)", "strmid(")
    .inFamilies(StringCallFamily).asText(StrMidValue).colour(HighlightRun::TextFunction, 3, "strmid");
// The pattern needs at least one character between the parentheses and takes all up to the last
// one, so strlen(strtrim(s)) passes on strtrim(s).
constexpr ValueFunctionForm kStrLenFunction = ValueFunctionForm("strlen", R"(^strlen\((.+)\)$)", "strlen(")
    .inFamilies(IntCallFamily).asInteger(StrLenValue).asDouble(DoubleFromInt<StrLenValue>)
    .colour(HighlightRun::TextFunction, 4, "strlen");
constexpr ValueFunctionForm kStrIndexOfFunction = ValueFunctionForm("strindexof", R"(^strindexof\((.+)\)$)", "strindexof(")
    .inFamilies(IntCallFamily).asInteger(StrIndexOfValue).asDouble(DoubleFromInt<StrIndexOfValue>)
    .colour(HighlightRun::TextFunction, 5, "strindexof");
// The numeric evaluators route these two to their chains, which have no branch for them.
constexpr ValueFunctionForm kStrToLowerFunction = ValueFunctionForm("strtolower", R"(^strtolower\((.+)\)$)", "strtolower(")
    .inFamilies(IntCallFamily).asText(StrToLowerValue).colour(HighlightRun::TextFunction, 6, "strtolower");
constexpr ValueFunctionForm kStrToUpperFunction = ValueFunctionForm("strtoupper", R"(^strtoupper\((.+)\)$)", "strtoupper(")
    .inFamilies(IntCallFamily).asText(StrToUpperValue).colour(HighlightRun::TextFunction, 7, "strtoupper");
constexpr ValueFunctionForm kStrListAtFunction = ValueFunctionForm("strlistat", R"(^strlistat\((.+)\)$)", "strlistat(")
    .asText(StrListAtValue).colour(HighlightRun::Command, 44, "strlistat");
constexpr ValueFunctionForm kStrListLenFunction = ValueFunctionForm("strlistlen", R"(^strlistlen\((.+)\)$)", "strlistlen(")
    .inFamilies(IntCallFamily).asInteger(StrListLenValue).asDouble(DoubleFromInt<StrListLenValue>)
    .colour(HighlightRun::Command, 48, "strlistlen");
// clang-format on
