// Input on GNOME through a remote-desktop session (mutter's own, or the portal's that asks the user first):
// pointer moves in screen coordinates, buttons and keys by evdev code. The session is opened on first use and
// warmed up, since mutter drops the first event of a device it has just made, and opened again when the desktop
// has closed it.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform::wayland {
class SeatKeyboard;
} // namespace platform::wayland

namespace platform::wayland::gnome {

// One remote-desktop session of the desktop's. Every call but open() answers false once the session is gone.
class RemoteSession {
public:
    virtual ~RemoteSession() = default;
    // Opens a session; the reason says why not (NotAvailable when the desktop refuses or has none).
    virtual Result open() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Whether the desktop asks its user for this session: it then ends with the run it was granted for.
    virtual bool asksUser() = 0;
    virtual bool motionAbsolute(double x, double y) = 0;
    // A relative motion of nothing: makes the pointer device without moving it.
    virtual bool nudge() = 0;
    virtual bool button(int evdevButton, bool down) = 0;
    virtual bool key(int evdevKey, bool down) = 0;
    // A key symbol, which the desktop types with a key of its layout (holding Shift or AltGr as that needs).
    virtual bool keysym(std::uint32_t keysym, bool down) = 0;
};

// Whether NumLock is on: 1 on, 0 off, -1 unknown.
using NumLockState = std::function<int()>;

class RemoteInput final : public Input {
public:
    // layout tells what the session's keyboard layout can type.
    RemoteInput(std::unique_ptr<RemoteSession> session, NumLockState numLock, SeatKeyboard& layout);
    ~RemoteInput() override;

    Result movePointer(int x, int y) override;
    Result mouseButton(MouseButton button, bool down) override;
    Result key(int virtualKey, bool down) override;
    // The characters the session's layout has (GNOME can type no other); what it lacks is said before anything
    // is typed.
    Result typeText(const std::string& utf8) override;

    // The run ended: a session the user granted for it ends too (the next run asks again).
    void endRun();
    // Opens the session unless that would ask the user; whether one is open (the seat then has a keyboard).
    bool openWithoutAsking();

private:
    // Runs send on an open session, opening it first and once more when the desktop closed it.
    Result send(const std::function<bool(RemoteSession&)>& send);
    Result ready();

    std::mutex mutex_;
    std::unique_ptr<RemoteSession> session_;
    NumLockState numLock_;
    SeatKeyboard& layout_;
};

} // namespace platform::wayland::gnome
