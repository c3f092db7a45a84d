// Texts as the window shows them: clipped when they come from the settings file (a title of megabytes
// would break the connection to the X server), elided in the middle when a status text is wider than
// its line.
#pragma once

#include <QString>

class QLabel;

// The longest window title or tooltip the window shows; the settings file keeps the whole value.
constexpr int kMaxShownTitleChars = 200;
// The longest path shown in a line edit; no file name is longer.
constexpr int kMaxShownPathChars = 4096;

// text itself when it has at most maxChars characters, otherwise its start and an ellipsis.
QString ClippedText(const QString& text, int maxChars);

// A plain text as the status line shows an error: in red.
QString ErrorStatusHtml(const QString& text);

// Shows rich text in a status label on one line: when it is wider than the label, the plain text is
// elided in the middle (in the colour of the text's first span) and the whole text becomes the tooltip.
void SetStatusText(QLabel& label, const QString& html);
