// Runs one statement: the first form of the language that matches the text runs its handler; text that
// no form matches is reported with the message that points at its fault.
#pragma once

#include "runtime/languageelements.h"

#include <QString>
#include <QStringList>
#include <vector>

class RunContext;

// An unrecognised statement (also an empty one) gets the message that points at its fault.
void ReportUnrecognisedStatement(RunContext& context, const QString& text);

// Runs one statement text (label already stripped).
void DispatchStatement(RunContext& context, const QString& text);

// Runs the statements of a run's instruction list by their index. What the dispatch decides from a
// statement's text (its label, its form, the captures) is decided once per list and kept until the list is
// replaced (refresh).
class ListDispatcher {
public:
    // Takes the statement at index of the list as it is now; false when the index is outside the list.
    bool fetch(RunContext& context, int index);
    // Runs the statement taken last.
    void dispatch(RunContext& context);

    // Statements decided for the current list (for benchmarks).
    int preparedCount() const;

private:
    struct Prepared {
        bool ready = false;
        const StatementForm* form = nullptr;
        StatementMatch match; // text: the statement without its label
    };
    int index_ = 0;
    int generation_ = -1;
    QStringList list_;
    std::vector<Prepared> statements_;
};
