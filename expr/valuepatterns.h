// The literal and operator forms of the value pattern table, the four family tests and the argument
// splitter. The value-function patterns belong to the functions' own descriptors (runtime/language.h).
#pragma once

#include <QString>
#include <QStringList>

class Language;
class RunContext;
struct Variable;

// The literal and operator patterns, in table order.
enum class ValuePattern {
    IntLiteral,     // ^-?\d+$
    DecimalLiteral, // ^-?\d*\.\d{1,}$
    Quoted,         // ^"(.*)"$
    PostIncrement,  // ^(.+)\+\+$
    PreIncrement,   // ^\+\+(.+)$
    PostDecrement,  // ^(.+)--$
    PreDecrement,   // ^--(.+)$
    Count,          // number of patterns
};

constexpr int kValuePatternCount = static_cast<int>(ValuePattern::Count);

// The pattern's source text as the language writes it.
QString ValuePatternSource(ValuePattern pattern);

// Whole-text match of one pattern; on success cap1 (when given) receives capture 1.
bool MatchValuePattern(ValuePattern pattern, const QString& text, QString* cap1 = nullptr);

// Whether the whole text is one call of a member of the family.
bool IsCsvCall(const Language& language, const QString& text);
bool IsSpreadsheetCall(const Language& language, const QString& text);
bool IsIntFunctionCall(const Language& language, const QString& text);
bool IsStringFunctionCall(const Language& language, const QString& text);

// Splits an argument text at commas outside quotes and outside one level of parentheses.
QStringList SplitArguments(const QString& text);
// The same, kept in the run's cache for the text met again (a call's arguments at every pass of a loop): the
// same argument texts each time, whose plans the evaluators then find at once. The list stays as it is until
// the statement has ended.
const QStringList& SplitArguments(RunContext& context, const QString& text);
// The slot of the variable that an argument names (an argument taken as a name, not evaluated), found by name
// once for the text met again; nullptr when no variable has the name.
Variable* ArgumentVariable(RunContext& context, const QString& name);
// Whether every one of those arguments is a literal or a plain name: evaluating one of them changes no
// variable, so the texts of the others may be read without copies while it is evaluated.
bool PlainArguments(RunContext& context, const QString& text);
