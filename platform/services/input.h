// Synthesised input: the pointer moved to a screen position, its buttons and keys pressed and released, as
// if the user did it, so that it reaches whatever window is under the pointer or has the focus.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <string>

namespace platform {

enum class MouseButton { Left, Right, Middle };

class Input {
public:
    static constexpr Service kService = Service::Input;
    virtual ~Input() = default;
    virtual Result movePointer(int x, int y) = 0;
    virtual Result mouseButton(MouseButton button, bool down) = 0;
    // By Windows virtual-key code; Failed when no key of the keyboard layout carries it.
    virtual Result key(int virtualKey, bool down) = 0;
    // Types UTF-8 text into the focused window as typed characters, whatever the keyboard layout: letters in
    // their case, punctuation, any script and emoji, a line break as Return and a tab as Tab (TypedCharacters).
    // In order, without a pause between characters beyond what the desktop needs to keep them in order.
    // Failed (with the reason) when a character cannot be typed here; nothing of the text is typed then when
    // that is known before the first character.
    virtual Result typeText(const std::string& utf8) = 0;
};

} // namespace platform
