#include "waylandplatform.h"

#include "platform/posix/posixservices.h"
#include "platform/toolkitclipboard.h"
#include "platform/wayland/gnome/gnomeservices.h"

#include <cstdlib>
#include <memory>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

// The compositor as its users know it: sway says so through its IPC socket, the others through the session.
std::string compositorName() {
    if (const char* sway = std::getenv("SWAYSOCK"); sway && *sway) return "sway";
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"); desktop && *desktop) return desktop;
    return std::string();
}

std::string waylandDesktopName() {
    const std::string compositor = compositorName();
    return compositor.empty() ? std::string("Wayland") : "Wayland: " + compositor;
}

bool compositorAnswers() {
    // Without a runtime folder only an absolute socket path can name the compositor; libwayland would only
    // complain about the folder.
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if ((!runtime || !*runtime) && !(socket && socket[0] == '/')) return false;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

class WaylandPlatform : public posix::PosixDesktop {
public:
    WaylandPlatform() : PosixDesktop(waylandDesktopName()), reachable_(compositorAnswers()) {
        // Qt's Wayland clipboard, which the compositor serves while the window has the focus; the text goes with
        // the program (the toolkit cannot hand it over).
        provide<Clipboard>(toolkitClipboard_, "wayland: the toolkit's clipboard (Qt)");
        const std::string why =
            reachable_ ? "本程序还不能在这个 Wayland 合成器上提供它" : "连不上 Wayland 合成器(WAYLAND_DISPLAY)";
        for (Service service : {Service::Input, Service::Pointer, Service::Hotkeys, Service::ScreenGrab,
                                Service::Windows, Service::Recording})
            provideNone(service, why);
        if (reachable_ && gnome::IsGnomeSession(false)) provideGnome();
    }

    bool hasDesktop() override { return reachable_; }
    // The window on the compositor itself; where Qt has no Wayland plugin, as an X client of XWayland.
    std::string toolkitPlatform() const override { return "wayland;xcb"; }

private:
    void provideGnome() {
        gnome_ = std::make_unique<gnome::GnomeServices>(consent(), desktopName());
        provide<Input>(gnome_->input(), gnome_->inputImplementation());
        provide<ScreenGrab>(gnome_->screenGrab(),
                            "gnome: mutter's ScreenCast (RecordArea) read from PipeWire, else the "
                            "Screenshot portal");
        provide<Windows>(gnome_->windows(), "gnome: the program's GNOME Shell extension");
        provide<Pointer>(gnome_->pointer(), "gnome: the program's GNOME Shell extension");
        provide<Hotkeys>(gnome_->hotkeys(), "gnome: the program's GNOME Shell extension (accelerators)");
        provideNone(Service::Recording,
                    "GNOME Shell 把送往其他窗口的点击和按键直接交给那些窗口，Wayland 上没有途径让本程序看到它们");
    }

    bool reachable_;
    std::unique_ptr<gnome::GnomeServices> gnome_;
    ToolkitClipboard toolkitClipboard_{true};
};

} // namespace

std::unique_ptr<Platform> CreateWaylandPlatform() {
    return std::make_unique<WaylandPlatform>();
}

} // namespace platform::wayland
