// What the clipboard statement does on the GUI thread, for the window and the console alike: a text goes
// onto the clipboard, an empty one empties it.
#pragma once

#include <QString>

void PutOnClipboard(const QString& text);
