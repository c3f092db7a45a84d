// The language's patterns are matched against the whole text, with "." matching line breaks too and \d
// and \s meaning every Unicode digit and blank: one place compiles them so.
#pragma once

#include <QRegularExpression>

QRegularExpression CompileWholeTextPattern(const QString& pattern);
QRegularExpression CompileWholeTextPattern(const char* pattern);
