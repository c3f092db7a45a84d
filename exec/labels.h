// Labels in front of statements ("name: statement"): what the main loop and the brace check strip.
#pragma once

#include <QString>

// Main loop: a label is text without double quote and without "(" in front of the last such colon.
QString StripLabel(const QString& statement);

// Brace check: the same, but "(" may stand in the label.
QString StripLabelForBraceCheck(const QString& statement);
