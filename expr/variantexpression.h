// The right side of a variant declaration or assignment: a variant variable, or one of the spreadsheet
// reading forms; any other text gives an empty variant without a message.
#pragma once

#include <QString>
#include <QVariant>

class RunContext;
struct ValueFunctionForm;
struct Variable;

struct VariantPlan {
    QString text;
    Variable* variable = nullptr;                // the slot of the plain name the text is
    const ValueFunctionForm* function = nullptr; // the spreadsheet form it calls
    QString arguments;                           // the call's argument text, trimmed
};

VariantPlan PlanVariant(RunContext& context, const QString& text);
QVariant EvalVariantExpression(RunContext& context, const VariantPlan& plan);
// A text planned for this evaluation.
QVariant EvalVariantExpression(RunContext& context, const QString& text);
