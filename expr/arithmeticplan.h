// The plan of an arithmetic expression: what the evaluators decide from its text alone. The rewriting (a
// group or a product replaced by its value, again and again, then the sum) is kept as a chain of templates in
// which every value written back is a placeholder: the scans read a value's digits as neutral characters, so
// each decision holds whatever the digits are. A negative value keeps its "-" in the template (the following
// step differs by that sign); a value whose text the template cannot hold (an exponent's sign) is written out,
// and the evaluation goes on from the plan of that text. A plan owns all its parts; the variables its terms
// name are slots of the run's table.
#pragma once

#include "expr/termplan.h"
#include "expr/textscan.h"

#include <QString>
#include <memory>
#include <vector>

class RunContext;
struct ArithmeticPlan;

// A term of the rewritten text: plain text, exactly one value written back, or text mixed with values
// (written out before it is evaluated).
struct ArithmeticOperand {
    enum class Kind { Text, Placeholder, Mixed };
    Kind kind = Kind::Text;
    TermPlan term;       // Text
    int placeholder = 0; // Placeholder
    Cells cells;         // Mixed
};

// Where the rewriting stands: still reducing parenthesised groups, or past them, at the products.
enum class ReduceStage { Groups, Products };

// The steps a plan makes as the signs of its values show them, kept up to a bound per plan; a plan of the
// run's cache counts them into the cache's size too.
struct PlanGrowth {
    size_t bytes = 0;
    size_t* alsoCountedIn = nullptr;
};

struct ReduceStep {
    enum class Kind {
        Group,   // a parenthesised group: its inside is evaluated, every occurrence becomes the value
        Product, // the first product or quotient term becomes its value
        Sum,     // the parts are added or subtracted from left to right
        Rewrite, // the template cannot carry on: the text is written out and evaluated from there
    };
    Kind kind = Kind::Sum;
    QString inside;                // Group: the text inside its parentheses
    ArithmeticOperand left, right; // Product
    bool multiply = true;          // Product: "*", else "/"
    Cells term;                    // Product: the term, for the message of a division by zero
    Cells after;                   // Group, Product: the text after the step, the value as placeholder `placeholder`;
                                   // Rewrite: the text as it stands
    int placeholder = 0;           // Group, Product
    ReduceStage nextStage = ReduceStage::Groups; // Group, Product: the stage after the step; Rewrite: now
    std::vector<ArithmeticOperand> parts;        // Sum
    QString signs;                               // Sum: "+" and then the signs in the text; empty for one part
    size_t bytes = 0;

    // The step after this one, for a value written as digits (negative false) or as "-" and digits: made on
    // first use and kept while the plan's growth allows, otherwise made into spare for this evaluation alone.
    const ReduceStep& next(RunContext& context, bool negative, PlanGrowth& growth,
                           std::unique_ptr<ReduceStep>& spare) const;
    // Group: the plan of the inside, made when it is first evaluated (within the evaluators' nesting bound, as
    // groups may nest thousands deep), likewise kept or made into spare.
    const ArithmeticPlan& insidePlan(RunContext& context, PlanGrowth& growth,
                                     std::unique_ptr<ArithmeticPlan>& spare) const;

private:
    mutable std::unique_ptr<ReduceStep> next_[2];
    mutable std::unique_ptr<ArithmeticPlan> inner_;
};

// The first step of the rewriting of cells (a template whose placeholders are 0 .. placeholders - 1).
ReduceStep CompileReduceStep(RunContext& context, const Cells& cells, ReduceStage stage, int placeholders);

struct ArithmeticPlan {
    enum class Kind {
        Empty,          // 0
        IntegerLiteral, // the literal's value
        DecimalLiteral,
        Step,   // increment or decrement of a variable of the evaluator's own store
        Call,   // a whole call of a family the arithmetic hands to the term chain
        Term,   // a rewriting that is a sum of one term: 0 and the term chain's value
        Reduce, // the rewriting
    };
    Kind kind = Kind::Empty;
    int literalInt = 0;
    double literalDouble = 0;
    QString name;                       // Step: the variable's name
    Variable* variable = nullptr;       // Step: its slot, when it is a plain name
    int delta = 0;                      // Step: +1 or -1
    std::unique_ptr<TermPlan> term;     // Call, Term
    std::unique_ptr<ReduceStep> reduce; // Reduce
    mutable PlanGrowth growth;          // of this plan as the outermost one
    size_t bytes = 0;
};

ArithmeticPlan CompileArithmetic(RunContext& context, const QString& text);
