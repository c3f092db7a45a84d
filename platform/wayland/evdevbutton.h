// The evdev code of a mouse button (BTN_LEFT, ...), as the compositors' input interfaces take it.
#pragma once

#include "platform/services/input.h"

#include <cstdint>
#include <linux/input-event-codes.h>

namespace platform::wayland {

inline std::uint32_t EvdevButton(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return BTN_LEFT;
    case MouseButton::Right:
        return BTN_RIGHT;
    case MouseButton::Middle:
        return BTN_MIDDLE;
    }
    return BTN_LEFT;
}

} // namespace platform::wayland
