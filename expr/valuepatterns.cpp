#include "valuepatterns.h"

#include "expr/evaluatorcache.h"
#include "runtime/language.h"
#include "runtime/wholetextpattern.h"

#include <QRegularExpression>
#include <array>

namespace {

enum class Shape { IntLiteral, DecimalLiteral, Quoted, EndsWith, StartsWith };

struct PatternRow {
    ValuePattern id;
    const char* source; // the language's pattern
    Shape shape;        // what a cheap look at the text's ends can rule out
    const char* affix;  // the operator of an increment form
};

// The patterns are the definition; the shapes only skip patterns that cannot match a text, so that a term
// is not run through every regular expression.
const PatternRow kRows[] = {
    {ValuePattern::IntLiteral, R"(^-?\d+$)", Shape::IntLiteral, nullptr},
    {ValuePattern::DecimalLiteral, R"(^-?\d*\.\d{1,}$)", Shape::DecimalLiteral, nullptr},
    {ValuePattern::Quoted, R"re(^"(.*)"$)re", Shape::Quoted, nullptr},
    {ValuePattern::PostIncrement, R"(^(.+)\+\+$)", Shape::EndsWith, "++"},
    {ValuePattern::PreIncrement, R"(^\+\+(.+)$)", Shape::StartsWith, "++"},
    {ValuePattern::PostDecrement, R"(^(.+)--$)", Shape::EndsWith, "--"},
    {ValuePattern::PreDecrement, R"(^--(.+)$)", Shape::StartsWith, "--"},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kValuePatternCount, "one row per pattern");

const PatternRow& rowOf(ValuePattern pattern) {
    return kRows[static_cast<int>(pattern)];
}

// Whole-text matching with "." matching line breaks too, and \d and \s meaning every Unicode digit and
// blank, as the language's patterns have always meant them.
class CompiledPatterns {
public:
    CompiledPatterns() {
        for (int i = 0; i < kValuePatternCount; ++i) {
            Q_ASSERT(static_cast<int>(kRows[i].id) == i);
            compiled_[i] = CompileWholeTextPattern(kRows[i].source);
        }
    }
    const QRegularExpression& operator[](ValuePattern pattern) const { return compiled_[static_cast<int>(pattern)]; }

private:
    std::array<QRegularExpression, kValuePatternCount> compiled_;
};

const CompiledPatterns& compiled() {
    static const CompiledPatterns patterns;
    return patterns;
}

bool isDigit(QChar c) {
    return c.isDigit();
}

// False when the text certainly does not match; true when the pattern has to decide.
bool mayMatch(const PatternRow& row, const QString& text) {
    const int n = text.size();
    if (n == 0) return false;
    switch (row.shape) {
    case Shape::IntLiteral:
        return (text[0] == '-' || isDigit(text[0])) && isDigit(text[n - 1]);
    case Shape::DecimalLiteral:
        return (text[0] == '-' || text[0] == '.' || isDigit(text[0])) && isDigit(text[n - 1]);
    case Shape::Quoted:
        return n >= 2 && text[0] == '"' && text[n - 1] == '"';
    case Shape::EndsWith:
        return n >= 3 && text.endsWith(QLatin1String(row.affix));
    case Shape::StartsWith:
        return n >= 3 && text.startsWith(QLatin1String(row.affix));
    }
    return true;
}

} // namespace

QString ValuePatternSource(ValuePattern pattern) {
    return QString::fromUtf8(rowOf(pattern).source);
}

bool MatchValuePattern(ValuePattern pattern, const QString& text, QString* cap1) {
    if (pattern == ValuePattern::Count || !mayMatch(rowOf(pattern), text)) return false;
    const QRegularExpressionMatch m = compiled()[pattern].match(text);
    if (!m.hasMatch()) return false;
    if (cap1) *cap1 = m.captured(1);
    return true;
}

bool IsCsvCall(const Language& language, const QString& text) {
    return text.startsWith(QLatin1String("csv")) && language.inFamily(CsvFamily, text);
}

bool IsSpreadsheetCall(const Language& language, const QString& text) {
    if (!text.startsWith(QLatin1String("excel")) && !text.startsWith(QLatin1String("wb"))) return false;
    return language.inFamily(SpreadsheetFamily, text);
}

bool IsIntFunctionCall(const Language& language, const QString& text) {
    return language.inFamily(IntCallFamily, text);
}

bool IsStringFunctionCall(const Language& language, const QString& text) {
    return language.inFamily(StringCallFamily, text);
}

QStringList SplitArguments(const QString& text) {
    const QString trimmed = text.trimmed();
    QStringList arguments;
    if (trimmed.isEmpty()) return arguments;
    // One flag for parentheses, not a depth: a ")" opens commas to splitting again, even inside quotes.
    bool inQuotes = false;
    bool inParens = false;
    int start = 0;
    const int last = trimmed.size() - 1;
    for (int i = 0; i <= last; ++i) {
        const QChar c = trimmed[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == '(') {
            inParens = true;
        } else if (c == ')') {
            inParens = false;
        } else if (c == ',' && !inQuotes && !inParens) {
            arguments.append(trimmed.mid(start, i - start).trimmed());
            start = i + 1;
        }
        if (i == last) arguments.append(trimmed.mid(start).trimmed());
    }
    return arguments;
}

const QStringList& SplitArguments(RunContext& context, const QString& text) {
    return CacheOf(context).arguments(text).arguments;
}

Variable* ArgumentVariable(RunContext& context, const QString& name) {
    return CacheOf(context).named(name);
}

bool PlainArguments(RunContext& context, const QString& text) {
    return CacheOf(context).arguments(text).plain;
}
