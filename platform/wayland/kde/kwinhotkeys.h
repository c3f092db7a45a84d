// System-wide hotkeys on KDE: each one a global shortcut of KWin's, made by a KWin script that stays loaded
// (registerShortcut) and calls the program when it is pressed. Two copies of the program never hold one key: a
// bus name for the key (org.rendavoxil.Hotkey.<key>) goes to the first, and the session bus lets it go when
// that program ends. A key that another program's shortcut already holds is refused.
#pragma once

#include "platform/platform.h"
#include "platform/wayland/hotkeydelivery.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::wayland::kde {

class KWinScripts;

// The key sequence KWin knows the hotkey by: "Ctrl+E", "Ctrl+Alt+5" (the main row), "Meta+F9"; empty when the
// virtual-key code has no such name or no modifier is given.
std::string HotkeySequence(int virtualKey, unsigned int modifiers);

class KWinHotkeys final : public Hotkeys {
public:
    KWinHotkeys(KWinScripts& scripts, const std::string& desktop);
    ~KWinHotkeys() override;

    Result registerHotkey(int id, int virtualKey, unsigned int modifiers) override;
    Result unregisterHotkey(int id) override;
    void setHotkeyHandler(HotkeyHandler handler) override;

private:
    void pressed(const std::string& text);

    KWinScripts& scripts_;
    std::string desktop_;
    HotkeyDelivery delivery_;
    std::mutex mutex_;
    std::map<int, std::string> held_; // id to the key sequence
};

} // namespace platform::wayland::kde
