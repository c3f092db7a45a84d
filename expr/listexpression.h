// The right side of a string-list declaration or assignment: NULL (an empty list), a brace list whose
// elements are terms, or a listing of files.
#pragma once

#include <QString>
#include <QStringList>

class RunContext;

QStringList EvalListExpression(RunContext& context, const QString& text);
