// The check before a run that every "{" and "}" statement has a partner.
#pragma once

#include <QStringList>

struct BraceError {
    int statementIndex; // 0-based
    QString text;       // the statement followed by the message
};

// Forward pass (the first "{" without "}") and backward pass (the last "}" without "{"), in that order;
// each pass reports at most one error.
QList<BraceError> CheckBraces(const QStringList& statements);
