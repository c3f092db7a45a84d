// Forms that several evaluators and statements share: the sum signs between terms, and the increment
// and decrement of a variable (x++, ++x, x--, --x).
#pragma once

#include <QChar>
#include <QString>

inline bool IsSumSign(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

// +1 for an increment, -1 for a decrement (increments are tried first, after then before the name), 0 for
// neither; name, when given, receives the variable's name.
int MatchStep(const QString& text, QString* name = nullptr);
