// Runs one statement: the first form of the language that matches the text runs its handler; text that
// no form matches is reported with the message that points at its fault.
#pragma once

#include <QString>

class RunContext;

// An unrecognised statement (also an empty one) gets the message that points at its fault.
void ReportUnrecognisedStatement(RunContext& context, const QString& text);

// Runs one statement text (label already stripped).
void DispatchStatement(RunContext& context, const QString& text);
