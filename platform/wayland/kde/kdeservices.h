// The services of a KDE Plasma desktop on Wayland, where KWin is the compositor: input through its fake input
// device, windows, the pointer and hotkeys through KWin scripts, screen grabs through its screenshot interface.
// The clipboard is data-control's, which KWin offers like the wlroots compositors.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::wayland {
class Connection;
}

namespace platform::wayland::kde {

class KWinFakeInput;
class KWinHotkeys;
class KWinScreenShot;
class KWinScripts;
class KWinWindows;

// Whether the compositor is KWin: it offers protocols of Plasma's own.
bool IsKWin(const Connection& connection);

class KdeServices {
public:
    // connection is the program's connection to KWin, for the screens' layout; it must outlive this object.
    KdeServices(Connection& connection, const std::string& desktop);
    ~KdeServices();

    Input& input();
    Windows& windows();
    Pointer& pointer();
    Hotkeys& hotkeys();
    ScreenGrab& screenGrab();

    // Whether KWin answers on the session bus, which its scripts and its screenshots need.
    bool kwinOnBus() const { return onBus_; }
    // Why KWin gives no screen grabs here; empty when it does.
    const std::string& screenShotMissing() const { return screenShotMissing_; }

private:
    bool onBus_ = false;
    std::string screenShotMissing_;
    std::unique_ptr<KWinFakeInput> input_;
    std::unique_ptr<KWinScripts> scripts_;
    std::unique_ptr<KWinWindows> windows_;
    std::unique_ptr<KWinHotkeys> hotkeys_;
    std::unique_ptr<KWinScreenShot> screen_;
};

} // namespace platform::wayland::kde
