/*
 * Turns hotkeys into sway key bindings, and the events of those bindings back into hotkey ids.
 * registerHotkey first makes sure the listener is subscribed, then binds a command whose text
 * carries the process and the id; when the binding runs, the listener hands that text to deliver,
 * which parses it and passes the id to delivery_. bound_ keeps each combination because unbindsym
 * has to name it again.
 */
#include "swayhotkeys.h"

#include "platform/wayland/swayipc.h"
#include "platform/x11/keysyms.h"

#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

namespace {
constexpr char kCommandPrefix[] = "nop rendavoxil-hotkey ";
}

std::string SwayHotkeys::CommandFor(long long process, int id) {
    return kCommandPrefix + std::to_string(process) + " " + std::to_string(id);
}

int SwayHotkeys::HotkeyOf(const std::string& command, long long process) {
    // The space after the process number keeps process 81 from matching a command of process 812.
    const std::string prefix = kCommandPrefix + std::to_string(process) + " ";
    if (command.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string rest = command.substr(prefix.size());
    // Nine digits at most, so stoi cannot overflow: 999999999 is below 2147483647.
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos || rest.size() > 9) return -1;
    return std::stoi(rest);
}

SwayHotkeys::SwayHotkeys(const std::string& desktop) : desktop_(desktop) {}

SwayHotkeys::~SwayHotkeys() {
    listener_.reset(); // no delivery past this point
    // The bindings live in sway, not in a connection, and would outlast the program.
    for (const auto& [id, combination] : bound_) {
        std::string reply;
        SwayRequest(SwayMessage::RunCommand, "unbindsym " + combination, reply);
    }
}

Result SwayHotkeys::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    // HotkeyOf uses -1 for no hotkey, so negative ids are refused.
    if (id < 0) return Result::failure();
    char name[64] = {};
    const unsigned long keysym = x11::KeySymForVirtualKey(virtualKey);
    if (!keysym || xkb_keysym_get_name(static_cast<xkb_keysym_t>(keysym), name, sizeof name) <= 0)
        return Result::failure();
    // sway's names of the modifiers; Mod4 is the Super key.
    std::string combination;
    if (modifiers & kHotkeyCtrl) combination += "Ctrl+";
    if (modifiers & kHotkeyAlt) combination += "Alt+";
    if (modifiers & kHotkeyShift) combination += "Shift+";
    if (modifiers & kHotkeyMeta) combination += "Mod4+";
    combination += name;
    {
        // This lock has to end before unregisterHotkey, which takes the same non-recursive mutex.
        // A listener that failed to subscribe is dropped, so the next registration tries again.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!listener_) {
            listener_ = std::make_unique<SwayBindingListener>([this](const std::string& command) { deliver(command); });
            if (!listener_->listening()) {
                listener_.reset();
                return Result::unavailable(UnavailableText(Service::Hotkeys, desktop_, "sway 的 IPC 不应答"));
            }
        }
    }
    unregisterHotkey(id); // a hotkey registered again moves to its new key
    std::string reply;
    if (!SwayRequest(SwayMessage::RunCommand, "bindsym --no-repeat " + combination + " " + CommandFor(getpid(), id),
                     reply))
        return Result::unavailable(UnavailableText(Service::Hotkeys, desktop_, "sway 的 IPC 不应答"));
    if (!SwayCommandsSucceeded(reply)) return Result::failure();
    std::lock_guard<std::mutex> lock(mutex_);
    bound_[id] = combination;
    return Result::success();
}

Result SwayHotkeys::unregisterHotkey(int id) {
    std::string combination;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = bound_.find(id);
        if (it == bound_.end()) return Result::success();
        combination = it->second;
        bound_.erase(it);
    }
    // Sent after the lock is gone, since the request may wait for sway.
    std::string reply;
    SwayRequest(SwayMessage::RunCommand, "unbindsym " + combination, reply);
    return Result::success();
}

void SwayHotkeys::setHotkeyHandler(HotkeyHandler handler) {
    delivery_.setHandler(std::move(handler));
}

// Runs on the listener's thread for bindings of the user and of other processes too; HotkeyOf
// gives -1 for those and they are dropped.
void SwayHotkeys::deliver(const std::string& command) {
    const int id = HotkeyOf(command, getpid());
    if (id >= 0) delivery_.deliver(id);
}

} // namespace platform::wayland
