// System-wide hotkeys on sway, which no Wayland protocol offers: each is a key binding made through sway's IPC
// whose command does nothing ("nop") but names this program, its process and the hotkey, and its binding event
// is delivered to the GUI thread. sway takes the key: the focused window does not see it, as with a grab on X11.
#pragma once

#include "platform/platform.h"
#include "platform/wayland/hotkeydelivery.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::wayland {

class SwayBindingListener;

class SwayHotkeys final : public Hotkeys {
public:
    explicit SwayHotkeys(const std::string& desktop);
    ~SwayHotkeys() override;

    using Hotkeys::registerHotkey;
    Result registerHotkey(int id, int virtualKey, unsigned int modifiers) override;
    Result unregisterHotkey(int id) override;
    void setHotkeyHandler(HotkeyHandler handler) override;

    // The binding's command for a hotkey of this process, and the hotkey a command names (-1: none of ours).
    static std::string CommandFor(long long process, int id);
    static int HotkeyOf(const std::string& command, long long process);

private:
    void deliver(const std::string& command);

    std::string desktop_;
    HotkeyDelivery delivery_;
    std::mutex mutex_;
    std::map<int, std::string> bound_; // hotkey id -> the key combination sway binds
    std::unique_ptr<SwayBindingListener> listener_;
};

} // namespace platform::wayland
