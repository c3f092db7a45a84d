// date(format): the current date and time written with a format of the language.
#pragma once

#include "runtime/languageelements.h"

#include <QDateTime>

extern const ValueFunctionForm kDateFunction;

// The format with "yyyy", then "MM", "ddd", "dd", "hh", "mm" and "ss" replaced, in this order, by the parts
// of when; everything else stays as written.
QString FormatDate(const QString& format, const QDateTime& when);
