// What the string evaluator decides from an expression's text alone: a literal, a number, a character step,
// a whole call, or the terms of a concatenation with the sign that applies to each.
#pragma once

#include <QString>
#include <vector>

class Language;
struct TermPlan;

struct ConcatenationTerm {
    QString text;                           // trimmed, as StringValue takes it
    bool append = true;                     // "+" (or no sign at all); otherwise "-": remove the term's value
    mutable const TermPlan* term = nullptr; // found on first use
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
    QString name;                           // Step
    int delta = 0;                          // Step
    mutable const TermPlan* term = nullptr; // Call: found on first use
    std::vector<ConcatenationTerm> terms;
    size_t bytes = 0;
};

// The decisions in the evaluator's order; the first that applies is the plan.
StringPlan DecideString(const Language& language, const QString& text);
