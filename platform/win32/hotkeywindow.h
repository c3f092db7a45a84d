// System-wide hotkeys (modifiers + key) with RegisterHotKey on a hidden message-only window of the GUI thread: the
// thread's event loop (the toolkit's, or any GetMessage/DispatchMessage loop) hands WM_HOTKEY to it.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <map>

struct HWND__;

namespace platform::win32 {

class HotkeyWindow {
public:
    HotkeyWindow() = default;
    ~HotkeyWindow();
    HotkeyWindow(const HotkeyWindow&) = delete;
    HotkeyWindow& operator=(const HotkeyWindow&) = delete;

    // Call these on the GUI thread: the window, and with it every hotkey, belongs to the thread that made it.
    // modifiers: HotkeyModifier flags. Failed when another program (or another id here) holds the combination
    // (taken is then set), or for a key code outside 1-254 or an id outside 0-0xBFFF.
    Status registerKey(int id, int virtualKey, unsigned int modifiers, bool& taken);
    Status unregisterKey(int id);
    void setHandler(HotkeyHandler handler) { handler_ = std::move(handler); }

    // What the window's procedure does with a message; true when it was a hotkey of this window.
    bool handleMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    bool ensureWindow();

    HWND__* window_ = nullptr;
    std::map<int, unsigned int> ids_; // id to the MOD_ flags it was registered with
    HotkeyHandler handler_;
};

} // namespace platform::win32
