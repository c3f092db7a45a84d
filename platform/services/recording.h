// Recording the user's clicks and keys on the whole desktop, for the recorder that writes them as script lines.
#pragma once

#include "platform/result.h"
#include "platform/service.h"
#include "platform/services/input.h"

#include <cstdint>
#include <functional>

namespace platform {

// One input event seen on the whole desktop while recording. Keys carry their Windows virtual-key code; every
// event carries the pointer's screen position and a time in milliseconds from a steady clock.
struct InputEvent {
    enum class Kind { ButtonDown, ButtonUp, KeyDown, KeyUp };
    Kind kind = Kind::ButtonDown;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int virtualKey = 0;
    std::int64_t timeMs = 0;
};

// Called on a thread of the backend's own while a recording runs; must not block for long.
using InputEventHandler = std::function<void(const InputEvent& event)>;

class Recording {
public:
    static constexpr Service kService = Service::Recording;
    virtual ~Recording() = default;
    // Delivers every button and key event of the whole desktop to handler until stopInputRecording; pointer
    // motion is not delivered (the position rides on each event). Failed when a recording already runs or the
    // system refuses.
    virtual Result startInputRecording(InputEventHandler handler) = 0;
    // Ends the recording; when it returns, the handler is called no more. Harmless when none runs.
    virtual Result stopInputRecording() = 0;
};

} // namespace platform
