// System-wide hotkeys, modifier keys + the key with a Windows virtual-key code, delivered to the GUI thread while
// another program has the focus.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <functional>

namespace platform {

// Called on the GUI thread with the id given to registerHotkey.
using HotkeyHandler = std::function<void(int id)>;

// The modifier keys of a hotkey, any of them together; Meta is the Windows (Super) key.
enum HotkeyModifier : unsigned int {
    kHotkeyCtrl = 1u << 0,
    kHotkeyAlt = 1u << 1,
    kHotkeyShift = 1u << 2,
    kHotkeyMeta = 1u << 3,
};

// Failed's reason for a combination that another program holds.
constexpr const char* kHotkeyTakenReason = "已被其他程序占用";

class Hotkeys {
public:
    static constexpr Service kService = Service::Hotkeys;
    virtual ~Hotkeys() = default;
    // The key with exactly these modifiers (a registered id moves to its new key). Failed when another program
    // holds the combination (the reason is kHotkeyTakenReason) or no key carries the code.
    virtual Result registerHotkey(int id, int virtualKey, unsigned int modifiers) = 0;
    // Ctrl + the key.
    Result registerHotkey(int id, int virtualKey) { return registerHotkey(id, virtualKey, kHotkeyCtrl); }
    virtual Result unregisterHotkey(int id) = 0;
    // Where pressed hotkeys are delivered (GUI thread). Replaces any earlier handler.
    virtual void setHotkeyHandler(HotkeyHandler handler) = 0;
};

} // namespace platform
