// Runs one statement: the first form of the language that matches the text runs its handler; text that
// no form matches is reported with the message that points at its fault.
#pragma once

#include "runtime/languageelements.h"
#include "runtime/runcontext.h"

#include <QString>
#include <QStringList>
#include <vector>

class RunContext;

// An unrecognised statement (also an empty one) gets the message that points at its fault.
void ReportUnrecognisedStatement(RunContext& context, const QString& text);

// Runs one statement text (label already stripped).
void DispatchStatement(RunContext& context, const QString& text);
// Runs a statement that matched form (nullptr: none did).
void RunStatementForm(RunContext& context, const StatementForm* form, const StatementMatch& statement);

// Runs the statements of a run's instruction list by their index. What the dispatch decides from a
// statement's text (its label, its form, the captures) is decided once per list and kept until the list is
// replaced (refresh).
class ListDispatcher {
public:
    // Takes the statement at index of the list as it is now; false when the index is outside the list.
    bool fetch(RunContext& context, int index) {
        if (context.instructions.generation() != generation_) takeList(context);
        index_ = index;
        return index >= 0 && index < list_.size();
    }
    // Runs the statement taken last.
    void dispatch(RunContext& context) {
        Prepared& prepared = statements_[static_cast<size_t>(index_)];
        if (!prepared.ready) prepare(context, prepared);
        RunStatementForm(context, prepared.form, prepared.match);
    }

    // Statements decided for the current list (for benchmarks).
    int preparedCount() const;

private:
    struct Prepared {
        bool ready = false;
        const StatementForm* form = nullptr;
        StatementMatch match; // text: the statement without its label
    };
    void takeList(RunContext& context);
    void prepare(RunContext& context, Prepared& prepared);

    int index_ = 0;
    int generation_ = -1;
    QStringList list_;
    std::vector<Prepared> statements_;
};
