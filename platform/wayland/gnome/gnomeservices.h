// The services a GNOME session (mutter, GNOME Shell) gives the program on Wayland, each with the name that
// "rendavoxil --platform" shows: input through a remote-desktop session (the portal's, which asks the user, or
// mutter's own), grabs through screen casts, windows, the pointer position and hotkeys through the program's
// shell extension, and the clipboard of the focused window, while the seat has a keyboard.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::wayland {
class Connection;
class FocusClipboard;
class SeatKeyboard;
} // namespace platform::wayland

namespace platform::wayland::gnome {

class SessionBus;
class ShellServices;
class RemoteInput;
class GnomeScreenGrab;

// Whether the compositor is GNOME's: the session says so, or the compositor offers GNOME's own protocol.
bool IsGnomeSession(bool compositorOffersGtkShell);

class GnomeServices {
public:
    // consent meets the runs that wait while GNOME asks its user; desktop names the desktop in reasons.
    GnomeServices(Connection& connection, UserConsent& consent, const std::string& desktop);
    ~GnomeServices();

    Input& input();
    const std::string& inputImplementation() const { return inputImplementation_; }
    ScreenGrab& screenGrab();
    const std::string& screenGrabImplementation() const { return grabImplementation_; }
    Windows& windows();
    Pointer& pointer();
    Hotkeys& hotkeys();
    Clipboard& clipboard();

private:
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ShellServices> shell_;
    std::unique_ptr<SeatKeyboard> seatKeyboard_;
    std::unique_ptr<RemoteInput> input_;
    std::unique_ptr<GnomeScreenGrab> grab_;
    std::unique_ptr<FocusClipboard> clipboard_;

    std::string inputImplementation_;
    std::string grabImplementation_;
};

} // namespace platform::wayland::gnome
