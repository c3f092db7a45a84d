// What the three term chains decide from a term's text alone: its literal form and value, the slot of the
// variable it names, the special variable or value function it names in each context with the call's
// arguments, and its plain conversions. The variables' values are read at each evaluation.
#pragma once

#include "runtime/languageelements.h"

#include <QString>
#include <array>

class Language;
class RunContext;
class VariableTable;
struct Variable;

// The special variable or value function a term names in one context; neither when it names none.
struct TermBranch {
    const SpecialVariable* special = nullptr;
    const ValueFunctionForm* function = nullptr;
    QString arguments; // the call's argument text, trimmed
    bool found() const { return special || function; }
};

TermBranch FindTermBranch(const Language& language, const QString& term, unsigned valueContext);

struct TermPlan {
    enum class Literal { None, Quoted, Integer, Decimal };

    QString text;
    Literal literal = Literal::None;
    QString quotedInside;         // Quoted: the text between the first and the last character
    int literalInt = 0;           // Integer, Decimal: the term's value in an integer context
    double literalDouble = 0;     // Integer, Decimal: its value in a floating-point context
    int convertedInt = 0;         // the text read as an integer (the integer chain's last step)
    double convertedDouble = 0;   // the text read as a number (the floating-point chain's last step)
    Variable* variable = nullptr; // the slot of the plain name the term is; nullptr for other texts
    size_t bytes = 0;

    bool isNumber() const { return literal == Literal::Integer || literal == Literal::Decimal; }
    // Found on first use in each of the chains' contexts (InText, InInteger, InDouble).
    const TermBranch& branch(const Language& language, ValueContext context) const;

private:
    mutable std::array<TermBranch, 3> branches_;
    mutable unsigned resolved_ = 0; // ValueContext bits whose branch has been found
};

TermPlan MakeTermPlan(const QString& text, VariableTable& variables);
