// The text and list value functions: strreplace, strtrim, strmid, strlen, strindexof, strtolower,
// strtoupper, strlistat, strlistlen. Each takes the whole call text and its trimmed argument text.
#pragma once

#include "runtime/languageelements.h"

#include <QString>

class RunContext;

QString StrReplaceValue(RunContext& context, const QString& term, const QString& arguments);
QString StrTrimValue(RunContext& context, const QString& term, const QString& arguments);
QString StrMidValue(RunContext& context, const QString& term, const QString& arguments);
QString StrToLowerValue(RunContext& context, const QString& term, const QString& arguments);
QString StrToUpperValue(RunContext& context, const QString& term, const QString& arguments);
QString StrListAtValue(RunContext& context, const QString& term, const QString& arguments);
int StrLenValue(RunContext& context, const QString& term, const QString& arguments);
int StrIndexOfValue(RunContext& context, const QString& term, const QString& arguments);
int StrListLenValue(RunContext& context, const QString& term, const QString& arguments);

// The replacement of strreplace on evaluated arguments. With regular, find is a regular expression and
// with may name its captures (\1 to \9); otherwise find is plain text, and the four characters \r\n and
// the two characters \r or \n stand for the line-break characters. with is inserted as written.
QString ReplaceText(const QString& text, const QString& find, const QString& with, bool regular);

// The search of strindexof on evaluated arguments: the first match at or after from (a negative from
// counts back from the end), or -1.
int IndexOfText(const QString& text, const QString& find, int from, bool regular);

extern const ValueFunctionForm kStrReplaceFunction, kStrTrimFunction, kStrMidFunction, kStrLenFunction,
    kStrIndexOfFunction, kStrToLowerFunction, kStrToUpperFunction, kStrListAtFunction, kStrListLenFunction;
