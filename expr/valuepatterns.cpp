#include "valuepatterns.h"

#include "expr/wholetextpattern.h"

#include <QRegularExpression>
#include <array>
#include <initializer_list>

namespace {

enum class Shape { IntLiteral, DecimalLiteral, Quoted, EndsWith, StartsWith, Call };

struct PatternRow {
    ValuePattern id;
    const char* source; // the language's pattern
    Shape shape;        // what a cheap look at the text's ends can rule out
    const char* affix;  // the fixed start of a call ("strlen("), or the operator of an increment form
};

// The table in the language's order. The patterns are the definition; the shapes only skip patterns that
// cannot match a text, so that a term is not run through every regular expression.
const PatternRow kRows[] = {
    {ValuePattern::IntLiteral, R"(^-?\d+$)", Shape::IntLiteral, nullptr},
    {ValuePattern::DecimalLiteral, R"(^-?\d*\.\d{1,}$)", Shape::DecimalLiteral, nullptr},
    {ValuePattern::Quoted, R"re(^"(.*)"$)re", Shape::Quoted, nullptr},
    {ValuePattern::PostIncrement, R"(^(.+)\+\+$)", Shape::EndsWith, "++"},
    {ValuePattern::PreIncrement, R"(^\+\+(.+)$)", Shape::StartsWith, "++"},
    {ValuePattern::PostDecrement, R"(^(.+)--$)", Shape::EndsWith, "--"},
    {ValuePattern::PreDecrement, R"(^--(.+)$)", Shape::StartsWith, "--"},
    {ValuePattern::Date, R"(^date\((.*)\)$)", Shape::Call, "date("},
    {ValuePattern::IsFile, R"(^isfile\((.*)\)$)", Shape::Call, "isfile("},
    {ValuePattern::IsFolder, R"(^isfolder\((.*)\)$)", Shape::Call, "isfolder("},
    {ValuePattern::CsvAdd, R"(^csvadd\((.+)\)$)", Shape::Call, "csvadd("},
    {ValuePattern::CsvSearch, R"(^csvsearch\((.+)\)$)", Shape::Call, "csvsearch("},
    {ValuePattern::CsvDelete, R"(^csvdelete\((.+)\)$)", Shape::Call, "csvdelete("},
    {ValuePattern::CsvResult, R"(^csvresult\((.+)\)$)", Shape::Call, "csvresult("},
    {ValuePattern::Recognise, R"(^recognise\((.+)\)$)", Shape::Call, "recognise("},
    {ValuePattern::RecogniseChar, R"(^recognisechar\((.+)\)$)", Shape::Call, "recognisechar("},
    {ValuePattern::RecogniseChange, R"(^recognisechange\((.*)\)$)", Shape::Call, "recognisechange("},
    {ValuePattern::FileRead, R"(^fileread\((.+)\)$)", Shape::Call, "fileread("},
    {ValuePattern::FileList, R"(^filelist\((.+)\)$)", Shape::Call, "filelist("},
    {ValuePattern::StrReplace, R"(^strreplace\((.+)\)$)", Shape::Call, "strreplace("},
    {ValuePattern::StrTrim, R"(^strtrim\((.+)\)$)", Shape::Call, "strtrim("},
    {ValuePattern::StrMid, R"(^strmid\((.+)\)$)", Shape::Call, "strmid("},
    {ValuePattern::StrLen, R"(^strlen\((.+)\)$)", Shape::Call, "strlen("},
    {ValuePattern::StrIndexOf, R"(^strindexof\((.+)\)$)", Shape::Call, "strindexof("},
    {ValuePattern::StrToLower, R"(^strtolower\((.+)\)$)", Shape::Call, "strtolower("},
    {ValuePattern::StrToUpper, R"(^strtoupper\((.+)\)$)", Shape::Call, "strtoupper("},
    {ValuePattern::Message, R"(^message\((.*)\)$)", Shape::Call, "message("},
    {ValuePattern::Input, R"(^input\((.*)\)$)", Shape::Call, "input("},
    {ValuePattern::Encode, R"(^encode\((.*)\)$)", Shape::Call, "encode("},
    {ValuePattern::Decode, R"(^decode\((.*)\)$)", Shape::Call, "decode("},
    {ValuePattern::StrListAt, R"(^strlistat\((.+)\)$)", Shape::Call, "strlistat("},
    {ValuePattern::StrListLen, R"(^strlistlen\((.+)\)$)", Shape::Call, "strlistlen("},
    {ValuePattern::Get, R"(^get\((.+)\)$)", Shape::Call, "get("},
    {ValuePattern::Post, R"(^post\((.+)\)$)", Shape::Call, "post("},
    {ValuePattern::FromUtf8, R"(^fromutf8\((.+)\)$)", Shape::Call, "fromutf8("},
    {ValuePattern::ExcelCall, R"(^excelcall\((.*)\)$)", Shape::Call, "excelcall("},
    {ValuePattern::ExcelSet, R"(^excelset\((.*)\)$)", Shape::Call, "excelset("},
    {ValuePattern::ExcelQuit, R"(^excelquit\((.*)\)$)", Shape::Call, "excelquit("},
    {ValuePattern::Wb, R"(^wb([1-3])\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbShts, R"(^wb([1-3])shts\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbSht, R"(^wb([1-3])sht\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbShtGet, R"(^wb([1-3])shtget\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbShtSet, R"(^wb([1-3])shtset\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbShtVar, R"(^wb([1-3])shtvar\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbRange, R"(^wb([1-3])range\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbRangeSet, R"(^wb([1-3])rangeset\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbRangeGet, R"(^wb([1-3])rangeget\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbCell, R"(^wb([1-3])cell\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbCellSet, R"(^wb([1-3])cellset\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbCellGet, R"(^wb([1-3])cellget\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbRangeVar, R"(^wb([1-3])rangevar\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbCellVar, R"(^wb([1-3])cellvar\((.*)\)$)", Shape::Call, "wb"},
    {ValuePattern::WbPage, R"(^wb([1-3])page\((.*)\)$)", Shape::Call, "wb"},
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
    case Shape::Call:
        return text[n - 1] == ')' && text.startsWith(QLatin1String(row.affix));
    }
    return true;
}

bool matchAny(std::initializer_list<ValuePattern> members, const QString& text) {
    for (ValuePattern pattern : members)
        if (MatchValuePattern(pattern, text)) return true;
    return false;
}

} // namespace

QString ValuePatternSource(ValuePattern pattern) {
    return QString::fromUtf8(rowOf(pattern).source);
}

bool MatchValuePattern(ValuePattern pattern, const QString& text, QString* cap1, QString* cap2) {
    if (pattern == ValuePattern::None || pattern == ValuePattern::Count || !mayMatch(rowOf(pattern), text))
        return false;
    const QRegularExpressionMatch m = compiled()[pattern].match(text);
    if (!m.hasMatch()) return false;
    if (cap1) *cap1 = m.captured(1);
    if (cap2) *cap2 = m.captured(2);
    return true;
}

bool IsWorkbookPattern(ValuePattern pattern) {
    return static_cast<int>(pattern) >= static_cast<int>(ValuePattern::Wb) &&
           static_cast<int>(pattern) <= static_cast<int>(ValuePattern::WbPage);
}

bool MatchCall(ValuePattern pattern, const QString& text, QString* arguments) {
    if (IsWorkbookPattern(pattern)) return MatchValuePattern(pattern, text, nullptr, arguments);
    return MatchValuePattern(pattern, text, arguments);
}

bool IsCsvCall(const QString& text) {
    using P = ValuePattern;
    if (!text.startsWith(QLatin1String("csv"))) return false;
    return matchAny({P::CsvResult, P::CsvAdd, P::CsvSearch, P::CsvDelete}, text);
}

bool IsSpreadsheetCall(const QString& text) {
    using P = ValuePattern;
    if (!text.startsWith(QLatin1String("excel")) && !text.startsWith(QLatin1String("wb"))) return false;
    return matchAny({P::ExcelCall, P::ExcelSet, P::ExcelQuit, P::Wb, P::WbShts, P::WbSht, P::WbShtGet, P::WbShtSet,
                     P::WbRange, P::WbRangeSet, P::WbRangeGet, P::WbCell, P::WbCellSet, P::WbCellGet},
                    text);
}

bool IsIntFunctionCall(const QString& text) {
    using P = ValuePattern;
    return matchAny({P::StrLen, P::StrIndexOf, P::StrToLower, P::StrToUpper, P::IsFile, P::IsFolder, P::CsvResult,
                     P::CsvAdd, P::CsvSearch, P::CsvDelete, P::Date, P::Recognise, P::RecogniseChange, P::Message,
                     P::StrListLen},
                    text);
}

bool IsStringFunctionCall(const QString& text) {
    using P = ValuePattern;
    return matchAny({P::Input, P::Encode, P::Decode, P::Post, P::Get, P::FromUtf8, P::StrReplace, P::StrTrim, P::StrMid,
                     P::CsvResult, P::Date, P::RecogniseChar, P::FileRead},
                    text);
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
