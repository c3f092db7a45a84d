// How script values become automation values: the typed, text and colour-or-integer conversions of the
// set forms and the argument list of a method call.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class RunContext;
struct ValueFunctionForm;

// An integer if the text is an integer literal, a double if it is a decimal literal, otherwise the text.
QVariant TypedValue(const QString& value);

// A number as a script value: whole numbers as integers, so that they read as "1000000" (a double reads as
// "1e+06", which is 0 as an integer), others as doubles. Spreadsheets hand out every number as a double.
QVariant NumberValue(double number);

// For the property "color" (any letter case): "r,g,b" as a colour (missing parts 0, parts beyond the third
// ignored; a part outside 0..255 gives an invalid colour); for any other property the value as an integer.
QVariant ColourOrInteger(const QString& property, const QString& value);

// The extra arguments of a method call, each a trimmed raw text: an accepted object form or a variant
// variable gives its object, an integer or decimal literal a number, anything else its text.
QVariantList MethodArguments(RunContext& context, const QStringList& rawArguments,
                             std::initializer_list<const ValueFunctionForm*> objectForms);
