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
    // The insides of the groups reduced to 1 or 0, in order; group k is placeholder k in the parts.
    std::vector<QString> groups;
    // The plan of group k, made when it is first evaluated (within the evaluators' nesting bound, as groups may
    // nest thousands deep).
    const ConditionPlan& group(RunContext& context, size_t k) const;
    std::vector<ConditionPart> parts;
    bool andFlag = false; // the reduced text holds "&&"
    bool orMode = false;  // the reduced text holds "||"
    // A group that holds the text of a reduced one (every occurrence of a group's text is reduced, also one
    // inside a later group; the templates do not carry that): after the groups so far, the text is written out
    // with their values and its reduction goes on from there.
    bool rewrite = false;
    Cells rewritten;
    size_t bytes = 0;

private:
    mutable std::vector<std::unique_ptr<ConditionPlan>> groupPlans_;
};

// A condition's plan; reducing says that the text is one whose groups are being reduced already (it held "||"
// or "&&" when the reduction began), as a text written out with the values of its first groups is.
ConditionPlan CompileCondition(RunContext& context, const QString& text, bool reducing = false);
