// The value pattern table (literal forms, increments, value-function calls), the four family tests and
// the argument splitter. Every pattern is compiled once and matched against the whole text.
#pragma once

#include <QString>
#include <QStringList>

// The 53 value patterns, in table order: literal and operator forms, single value functions, the
// spreadsheet application calls and the workbook calls (capture 1 of a workbook pattern is its digit).
enum class ValuePattern {
    IntLiteral,     // ^-?\d+$
    DecimalLiteral, // ^-?\d*\.\d{1,}$
    Quoted,         // ^"(.*)"$
    PostIncrement,  // ^(.+)\+\+$
    PreIncrement,   // ^\+\+(.+)$
    PostDecrement,  // ^(.+)--$
    PreDecrement,   // ^--(.+)$
    Date,
    IsFile,
    IsFolder,
    CsvAdd,
    CsvSearch,
    CsvDelete,
    CsvResult,
    Recognise,
    RecogniseChar,
    RecogniseChange,
    FileRead,
    FileList,
    StrReplace,
    StrTrim,
    StrMid,
    StrLen,
    StrIndexOf,
    StrToLower,
    StrToUpper,
    Message,
    Input,
    Encode,
    Decode,
    StrListAt,
    StrListLen,
    Get,
    Post,
    FromUtf8,
    ExcelCall,
    ExcelSet,
    ExcelQuit,
    Wb,
    WbShts,
    WbSht,
    WbShtGet,
    WbShtSet,
    WbShtVar,
    WbRange,
    WbRangeSet,
    WbRangeGet,
    WbCell,
    WbCellSet,
    WbCellGet,
    WbRangeVar,
    WbCellVar,
    WbPage,
    Count, // number of patterns
    None,  // no pattern: a slot matched by its name alone (special variables)
};

constexpr int kValuePatternCount = static_cast<int>(ValuePattern::Count);

// The pattern's source text as the language writes it.
QString ValuePatternSource(ValuePattern pattern);

// Whole-text match of one pattern; on success cap1 and cap2 (when given) receive captures 1 and 2.
bool MatchValuePattern(ValuePattern pattern, const QString& text, QString* cap1 = nullptr, QString* cap2 = nullptr);

// Whole-text match of a call pattern; on success arguments receives the argument text, untrimmed: capture 1,
// or capture 2 for the workbook patterns.
bool MatchCall(ValuePattern pattern, const QString& text, QString* arguments = nullptr);

bool IsWorkbookPattern(ValuePattern pattern);

bool IsCsvCall(const QString& text);
bool IsSpreadsheetCall(const QString& text);
bool IsIntFunctionCall(const QString& text);
bool IsStringFunctionCall(const QString& text);

// Splits an argument text at commas outside quotes and outside one level of parentheses.
QStringList SplitArguments(const QString& text);
