// The plans of conditions, what the condition evaluators decide from a text alone: for a comparison, its
// negation, where its operator stands, its two sides (the slots of the variables they name) and which typings
// their texts already decide; for a whole condition, the parenthesised sub-conditions in the order they are
// reduced to 1 or 0, and the "||" or "&&" parts of the reduced text (kept as templates in which each reduced
// group is a placeholder). A plan owns its parts.
#pragma once

#include "expr/arithmeticplan.h"
#include "expr/stringplan.h"
#include "expr/textscan.h"

#include <QString>
#include <memory>
#include <vector>

class Language;
class RunContext;
struct Variable;

enum class ComparisonOperator { Equal, NotEqual, GreaterOrEqual, LessOrEqual, Greater, Less };

struct ComparisonPlan {
    enum class Kind {
        Truth,   // no operator: a truth test of `tested`
        Compare, // one operator between `left` and `right`
        Never,   // two operators or more: false, nothing evaluated
    };
    Kind kind = Kind::Truth;
    bool negated = false;
    QString tested; // Truth: the text after any "!"
    QString left, right;
    ComparisonOperator op = ComparisonOperator::Equal;
    bool operatorFirst = false; // the operator stands at the very start: false once both sides are evaluated
    // The slots of the variables that tested, left and right name, when they are plain names.
    Variable* testedVariable = nullptr;
    Variable* leftVariable = nullptr;
    Variable* rightVariable = nullptr;
    // The sides' plans in the context the comparison takes, made on first use.
    mutable std::unique_ptr<ArithmeticPlan> testedPlan, leftArithmetic, rightArithmetic;
    mutable std::unique_ptr<StringPlan> leftString, rightString;
    size_t bytes = 0;

    // Whether the sides' texts alone make the comparison integer (a side an integer literal, or the left
    // side an integer call) or floating point (a side a decimal literal). Asked after the variable stores,
    // and worked out on first need.
    bool integerByText(const Language& language) const;
    bool doubleByText() const;

private:
    mutable signed char integerByText_ = -1;
    mutable signed char doubleByText_ = -1;
};

// The text is trimmed by the caller.
ComparisonPlan DecideComparison(RunContext& context, const QString& text);

// One "||" or "&&" part of the reduced condition, trimmed.
struct ConditionPart {
    bool withValues = false;   // holds reduced groups: written out (1 or 0) before it is evaluated
    Cells cells;               // with values
    ComparisonPlan comparison; // without values
};

struct ConditionPlan {
    // The plans of the insides of the groups reduced to 1 or 0, in order; group k is placeholder k in the parts.
    std::vector<std::unique_ptr<ConditionPlan>> groups;
    std::vector<ConditionPart> parts;
    bool andFlag = false; // the reduced text holds "&&"
    bool orMode = false;  // the reduced text holds "||"
    // A group that would hold a reduced one (the templates do not carry it): after the groups so far, the
    // text is written out with their values and decided again.
    bool rewrite = false;
    Cells rewritten;
    size_t bytes = 0;
};

ConditionPlan CompileCondition(RunContext& context, const QString& text);
