// The shapes of value functions: what a feature provides to fill its slot in the term chains
// (expr/termvalues.cpp), the list evaluator and the variant evaluator.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class RunContext;

// term: the whole trimmed call text. arguments: the call's argument text, trimmed (capture 1 of the
// function's pattern; for the workbook patterns capture 2, since their capture 1 is the workbook digit).
// A special variable is called with its name as term and empty arguments.
using StringFunction = QString (*)(RunContext& context, const QString& term, const QString& arguments);
using IntFunction = int (*)(RunContext& context, const QString& term, const QString& arguments);

// The list-valued right side of a string-list declaration or assignment (filelist).
using ListFunction = QStringList (*)(RunContext& context, const QString& term, const QString& arguments);
// The object forms of the variant evaluator (wbNshtvar, wbNrangevar, wbNcellvar).
using VariantFunction = QVariant (*)(RunContext& context, const QString& term, const QString& arguments);
