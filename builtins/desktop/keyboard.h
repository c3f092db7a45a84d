// The keyboard statements: keyboard (press and release), keyboarddown (press) and keyboardup (release)
// of one key or a "+" combination, repeated with "*N".
#pragma once

#include "runtime/languageelements.h"

#include <QString>

// A key specification after evaluation and lowering, cut into its key text and repeat count.
struct KeySpecification {
    QString keys;       // one key name, or names joined by "+"
    QString repeatText; // the text after "*" (evaluated to the count); empty: once
};
KeySpecification SplitKeySpecification(const QString& lowered);

// keyboard(spec), keyboarddown(spec), keyboardup(spec): the row's pattern index tells which.
void HandleKeyboard(RunContext& context, const StatementMatch& statement);

extern const StatementForm kKeyboardStatement;
