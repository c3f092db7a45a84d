// What the arithmetic evaluators decide from an expression's text alone, kept for texts met again. The
// rewriting (a group or a product replaced by its value, again and again, then the sum) is kept as a chain
// of templates in which every value written back is a placeholder: the scans read a value's digits as
// neutral characters, so each decision holds whatever the digits are. A negative value keeps its "-" in the
// template (the following step differs by that sign); a value whose text the template cannot hold (an
// exponent's sign) is written out, and the evaluation goes on from that text as a plain one.
#pragma once

#include "expr/textscan.h"

#include <QString>
#include <memory>
#include <vector>

class Language;
struct TermPlan;
struct ArithmeticPlan;

// A term of the rewritten text: plain text, exactly one value written back, or text mixed with values
// (written out before it is evaluated).
struct ArithmeticOperand {
    enum class Kind { Text, Placeholder, Mixed };
    Kind kind = Kind::Text;
    QString text;                           // Text
    int placeholder = 0;                    // Placeholder
    Cells cells;                            // Mixed
    mutable const TermPlan* term = nullptr; // Text: found on first use
};

// Where the rewriting stands: still reducing parenthesised groups, or past them, at the products.
enum class ReduceStage { Groups, Products };

struct ReduceStep {
    enum class Kind {
        Group,   // a parenthesised group: its inside is evaluated, every occurrence becomes the value
        Product, // the first product or quotient term becomes its value
        Sum,     // the parts are added or subtracted from left to right
        Rewrite, // the template cannot carry on: the text is written out and evaluated from there
    };
    Kind kind = Kind::Sum;
    QString inner;                                     // Group
    mutable const ArithmeticPlan* innerPlan = nullptr; // Group: found on first use
    ArithmeticOperand left, right;                     // Product
    bool multiply = true;                              // Product: "*", else "/"
    Cells term;                                        // Product: the term, for the message of a division by zero
    Cells after;         // Group, Product: the text after the step, the value as placeholder `placeholder`;
                         // Rewrite: the text as it stands
    int placeholder = 0; // Group, Product
    ReduceStage nextStage = ReduceStage::Groups; // Group, Product: the stage after the step; Rewrite: now
    std::vector<ArithmeticOperand> parts;        // Sum
    QString signs;                               // Sum: "+" and then the signs in the text; empty for one part
    size_t bytes = 0;

    // The step after this one, for a value written as digits (negative false) or as "-" and digits; made on
    // first use, its size added to bytes.
    const ReduceStep& next(bool negative, size_t& cacheBytes) const;

private:
    mutable std::unique_ptr<ReduceStep> next_[2];
};

// The first step of the rewriting of cells (a template whose placeholders are 0 .. placeholders - 1).
ReduceStep CompileReduceStep(const Cells& cells, ReduceStage stage, int placeholders);

struct ArithmeticPlan {
    enum class Kind {
        Empty,          // 0
        IntegerLiteral, // the literal's value
        DecimalLiteral,
        Step,   // increment or decrement of a variable of the evaluator's own store
        Call,   // a whole call of a family the arithmetic hands to the term chain
        Reduce, // the rewriting
    };
    Kind kind = Kind::Empty;
    QString trimmed;
    int literalInt = 0;
    double literalDouble = 0;
    QString name;                           // Step
    int delta = 0;                          // Step: +1 or -1
    mutable const TermPlan* term = nullptr; // Call: found on first use
    std::unique_ptr<ReduceStep> reduce;     // Reduce
    size_t bytes = 0;
};

ArithmeticPlan CompileArithmetic(const Language& language, const QString& text);
