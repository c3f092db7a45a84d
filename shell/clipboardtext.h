// The clipboard's text for the window and the console alike, on the GUI thread: the toolkit's clipboard where
// it is the desktop's, otherwise the desktop's own clipboard service. A text goes onto the clipboard, an empty
// one empties it.
#pragma once

#include <QString>

namespace platform {
class Platform;
}

void PutOnClipboard(platform::Platform& desktop, const QString& text);
QString ClipboardText(platform::Platform& desktop);
