// The value pattern table (literal forms, increments, value-function calls), the four family tests and
// the argument splitter. Every pattern is compiled once and matched against the whole text.
#pragma once

#include <QString>
#include <QStringList>

bool IsCsvCall(const QString& text);
bool IsSpreadsheetCall(const QString& text);
bool IsIntFunctionCall(const QString& text);
bool IsStringFunctionCall(const QString& text);

// Splits an argument text at commas outside quotes and outside one level of parentheses.
QStringList SplitArguments(const QString& text);
