// The right side of a string-list declaration or assignment: NULL (an empty list), a brace list whose
// elements are terms, or a listing of files.
#pragma once

#include "expr/termplan.h"

#include <QString>
#include <QStringList>
#include <vector>

class RunContext;

struct ListPlan {
    enum class Kind { Empty, Braces, Function, Unknown };
    Kind kind = Kind::Unknown;
    QString text;
    std::vector<TermPlan> elements;              // Braces
    const ValueFunctionForm* function = nullptr; // Function
    QString arguments;                           // Function: the call's argument text, trimmed
};

ListPlan PlanList(RunContext& context, const QString& text);
QStringList EvalListExpression(RunContext& context, const ListPlan& plan);
// A text planned for this evaluation.
QStringList EvalListExpression(RunContext& context, const QString& text);
