// Synthesised input: the pointer moved to a screen position, its buttons and keys pressed and released, as
// if the user did it, so that it reaches whatever window is under the pointer or has the focus.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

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
};

} // namespace platform
