#include "valuepatterns.h"

// No value functions yet.
bool IsCsvCall(const QString&) { return false; }
bool IsSpreadsheetCall(const QString&) { return false; }
bool IsIntFunctionCall(const QString&) { return false; }
bool IsStringFunctionCall(const QString&) { return false; }
QStringList SplitArguments(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
}
