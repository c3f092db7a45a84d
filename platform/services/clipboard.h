// The clipboard's text. Where the toolkit's clipboard is the desktop's (X11, Windows), the program uses the
// toolkit's on its GUI thread and this service only says how long a text lasts; elsewhere it reads and writes
// the desktop's clipboard itself, from any thread.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <string>

namespace platform {

class Clipboard {
public:
    static constexpr Service kService = Service::Clipboard;
    virtual ~Clipboard() = default;
    // Whether the toolkit's clipboard (QClipboard) is the desktop's; then the calls below are not used.
    virtual bool throughToolkit() = 0;
    // Puts text (UTF-8) on the clipboard; an empty text empties it.
    virtual Result setClipboardText(const std::string& text) = 0;
    virtual Result clipboardText(std::string& text) = 0;
    // Whether the clipboard still holds the text this program put there last.
    virtual bool ownsClipboard() = 0;
    // Whether text the program put on the clipboard stays there after the program has ended (the system
    // keeps it, or a clipboard manager takes it over). When not, the program leaves a holder behind.
    virtual bool clipboardOutlivesProgram() = 0;
};

} // namespace platform
