// The right side of a variant declaration or assignment: a copy of a variant variable, or one of the
// spreadsheet object forms; anything else is an empty, invalid value.
#pragma once

#include <QString>
#include <QVariant>

class RunContext;

QVariant EvalVariantExpression(RunContext& context, const QString& text);
