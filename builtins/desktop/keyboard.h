// The keyboard statements: keyboard (press and release), keyboarddown (press) and keyboardup (release)
// of one key or a "+" combination, repeated with "*N".
#pragma once

#include "runtime/languageelements.h"

#include <QString>

// A keyboard argument after evaluation and lowering, cut into its keys ("a", "ctrl+c") and repeat count.
struct KeyChord {
    QString keys;       // one key name, or names joined by "+"
    QString repeatText; // the text after "*" (evaluated to the count); empty: once
};
KeyChord SplitKeyChord(const QString& lowered);

// keyboard(spec), keyboarddown(spec), keyboardup(spec): the row's pattern index tells which.
void HandleKeyboard(RunContext& context, const StatementMatch& statement);

extern const StatementForm kKeyboardStatement;
