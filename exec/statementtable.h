// The ordered table of statement forms: the first form whose pattern matches the whole statement text
// runs its handler. The order is part of the language.
#pragma once

#include <QRegularExpressionMatch>
#include <QString>
#include <vector>

class RunContext;

// A statement that matched a row: its (label-stripped) text and the captures of the pattern that matched.
struct StatementMatch {
    QString text;
    QRegularExpressionMatch match; // invalid for rows matched by exact text or by a family test
    int patternIndex = 0;          // which of the row's patterns matched (keyboard, keyboarddown, ...)
    QString cap(int n) const { return match.captured(n); }
};

using StatementHandler = void (*)(RunContext& context, const StatementMatch& statement);
using StatementTest = bool (*)(const QString& text);

struct StatementRow {
    int number;              // position in the language's table, 1 to 40
    const char* name;        // what the row is, for tests and messages
    const char* prefix;      // every text this row matches starts with this; nullptr: no quick test
    std::vector<const char*> patterns; // whole-text patterns, tried in order; empty: exactText or test
    const char* exactText;   // the row matches exactly this text
    StatementTest test;      // family test (data-file and spreadsheet calls)
    StatementHandler handler; // nullptr: the statement is not available and is reported as unrecognised
};

// The table, compiled once.
class StatementTable {
public:
    static const StatementTable& instance();

    // The first row whose form matches text (already label-stripped), with its captures; nullptr when no
    // row matches (row 40). A matching row without handler is returned too: the caller reports it.
    const StatementRow* match(const QString& text, StatementMatch& out) const;

    const std::vector<StatementRow>& rows() const { return rows_; }

private:
    StatementTable();
    std::vector<StatementRow> rows_;
    std::vector<std::vector<QRegularExpression>> compiled_;
};

// Row 40: an unrecognised statement (also an empty one) gets the message that points at its fault.
void ReportUnrecognisedStatement(RunContext& context, const QString& text);

// Runs one statement text (label already stripped) through the table.
void DispatchStatement(RunContext& context, const QString& text);
