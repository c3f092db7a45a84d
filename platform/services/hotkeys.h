// System-wide hotkeys, Ctrl + the key with a Windows virtual-key code, delivered to the GUI thread while
// another program has the focus.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <functional>

namespace platform {

// Called on the GUI thread with the id given to registerHotkey.
using HotkeyHandler = std::function<void(int id)>;

class Hotkeys {
public:
    static constexpr Service kService = Service::Hotkeys;
    virtual ~Hotkeys() = default;
    // Failed when another program holds the key or no key carries the code.
    virtual Result registerHotkey(int id, int virtualKey) = 0;
    virtual Result unregisterHotkey(int id) = 0;
    // Where pressed hotkeys are delivered (GUI thread). Replaces any earlier handler.
    virtual void setHotkeyHandler(HotkeyHandler handler) = 0;
};

} // namespace platform
