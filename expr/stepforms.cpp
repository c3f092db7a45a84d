/*
 * Tries the increment patterns before the decrement ones and returns at the first match, which
 * also fills in the variable's name.
 */
#include "stepforms.h"

#include "expr/valuepatterns.h"

int MatchStep(const QString& text, QString* name) {
    if (MatchValuePattern(ValuePattern::PostIncrement, text, name) ||
        MatchValuePattern(ValuePattern::PreIncrement, text, name))
        return 1;
    if (MatchValuePattern(ValuePattern::PostDecrement, text, name) ||
        MatchValuePattern(ValuePattern::PreDecrement, text, name))
        return -1;
    return 0;
}
