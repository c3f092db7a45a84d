// The right side of a string-list declaration or assignment: NULL, a brace list of terms, or filelist.
#pragma once

#include <QString>
#include <QStringList>

class RunContext;

QStringList EvalListExpression(RunContext& context, const QString& text);
