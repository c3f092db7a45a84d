// The plan of a string expression, what the string evaluator decides from its text alone: a literal, a
// number, a character step, a whole call, or the terms of a concatenation with the sign that applies to each.
#pragma once

#include "expr/termplan.h"

#include <QString>
#include <memory>
#include <vector>

class RunContext;
struct Variable;

struct ConcatenationTerm {
    bool append = true; // "+" (or no sign at all); otherwise "-": remove the term's value
    TermPlan term;      // its text trimmed, as StringValue takes it
};

struct StringPlan {
    enum class Kind {
        Empty,
        Literal,       // one quoted literal: value is its inside
        Number,        // an integer or decimal literal: value is the text
        Step,          // a string variable's first character one step up or down
        Call,          // a whole call that the term chain computes
        Concatenation, // the terms, in order
    };
    Kind kind = Kind::Empty;
    QString value;
    QString name;                   // Step: the variable's name
    Variable* variable = nullptr;   // Step: its slot, when it is a plain name
    int delta = 0;                  // Step
    std::unique_ptr<TermPlan> call; // Call
    std::vector<ConcatenationTerm> terms;
    bool appendsOnly = false; // Concatenation: no term is removed
    bool plainTerms = false;  // Concatenation: every term a literal or a plain name, none of which changes a variable
    size_t bytes = 0;

    // Whether, as the value of the string variable target, the concatenation can be built on the variable's
    // own text in place: it starts with the variable and appends only terms that cannot read it.
    bool appendsTo(const Variable* target) const;
};

// The decisions in the evaluator's order; the first that applies is the plan.
StringPlan DecideString(RunContext& context, const QString& text);
