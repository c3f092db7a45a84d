// A prepared script: each statement with the place it was written, so that an error, a step or a breakpoint
// can name the source file and line a user sees in the editor.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SourceLine {
    QString file; // the file the statement was written in (an inserted one names itself); empty: a text without one
    int line = 0; // 1-based line in that file; 0 when not known
};

struct PreparedStatement {
    QString text; // trimmed statement text, as the run matches it
    SourceLine source;
};

using PreparedScript = std::vector<PreparedStatement>;

QStringList StatementTexts(const PreparedScript& script);
// Statements without a known source (tests, texts made by the program itself).
PreparedScript StatementsWithoutSource(const QStringList& texts);
