#include "waylandplatform.h"

#include "platform/posix/posixservices.h"
#include "platform/toolkitclipboard.h"
#include "platform/wayland/datacontrolclipboard.h"
#include "platform/wayland/gnome/gnomeintegration.h"
#include "platform/wayland/gnome/gnomeservices.h"
#include "platform/wayland/kde/kdeservices.h"
#include "platform/wayland/screencopy.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/swayipc.h"
#include "platform/wayland/toplevelwindows.h"
#include "platform/wayland/virtualinput.h"
#include "platform/wayland/waylandconnection.h"

#include <cstdlib>

namespace platform::wayland {

namespace {

// The compositor as its users know it: sway says so through its IPC socket, the others through the session.
std::string compositorName() {
    if (!SwaySocket().empty()) return "sway";
    if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP"); desktop && *desktop) return desktop;
    return std::string();
}

std::string waylandDesktopName() {
    const std::string compositor = compositorName();
    return compositor.empty() ? std::string("Wayland") : "Wayland: " + compositor;
}

// Without a runtime folder only an absolute socket path can name the compositor; libwayland would only complain
// about the folder.
bool compositorNamed() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (runtime && *runtime) || (socket && socket[0] == '/');
}

class WaylandPlatform : public posix::PosixDesktop {
public:
    WaylandPlatform() : PosixDesktop(waylandDesktopName()) {
        // The shell extension can be installed before GNOME's compositor runs (from another session).
        if (gnome::IsGnomeSession(false)) provideGnomeIntegration();
        if (compositorNamed()) connection_ = std::make_unique<Connection>();
        if (!connection_ || !connection_->alive()) {
            for (Service service : {Service::Input, Service::Pointer, Service::Hotkeys, Service::ScreenGrab,
                                    Service::Windows, Service::Clipboard, Service::Recording})
                provideNone(service, "连不上 Wayland 合成器(WAYLAND_DISPLAY)");
            return;
        }
        // Each service from the wlroots protocols where the compositor offers them; a desktop that gives the
        // service another way (D-Bus, scripts of its own) provides it in their place.
        Connection& connection = *connection_;
        const std::string& desktop = desktopName();
        const bool sway = !SwaySocket().empty();
        if (connection.offers("zwlr_virtual_pointer_manager_v1") ||
            connection.offers("zwp_virtual_keyboard_manager_v1")) {
            input_ = std::make_unique<VirtualInput>(connection, desktop);
            provide<Input>(*input_, "wlroots: zwlr_virtual_pointer_v1, zwp_virtual_keyboard_v1 with its own keymap");
            provide<Pointer>(*input_, "wlroots: the last position the program set (no protocol tells it)");
        } else {
            provideNone(Service::Input, "合成器不提供虚拟键鼠的协议(zwlr_virtual_pointer_v1, zwp_virtual_keyboard_v1)");
            provideNone(Service::Pointer, "Wayland 不告诉程序鼠标在哪里，而这个合成器也不让程序移动它");
        }
        if (connection.offers("zwlr_screencopy_manager_v1")) {
            screen_ = std::make_unique<ScreenCopy>(connection, desktop);
            provide<ScreenGrab>(*screen_, "wlroots: zwlr_screencopy_manager_v1 into shared memory");
        } else {
            provideNone(Service::ScreenGrab, "合成器不提供截屏协议(zwlr_screencopy_manager_v1)");
        }
        if (connection.offers("zwlr_foreign_toplevel_manager_v1")) {
            windows_ = std::make_unique<ToplevelWindows>(connection, desktop, sway);
            provide<Windows>(*windows_, sway ? "wlroots: zwlr_foreign_toplevel_manager_v1, places from sway's IPC"
                                             : "wlroots: zwlr_foreign_toplevel_manager_v1 (no places on the screen)");
        } else {
            provideNone(Service::Windows, "合成器不提供窗口列表协议(zwlr_foreign_toplevel_manager_v1)");
        }
        if (sway) {
            hotkeys_ = std::make_unique<SwayHotkeys>(desktop);
            provide<Hotkeys>(*hotkeys_, "sway: bindsym ... nop through its IPC");
        } else {
            provideNone(Service::Hotkeys, "Wayland 没有系统热键的协议，只有 sway 的 IPC 能绑定按键");
        }
        if (connection.offers("zwlr_data_control_manager_v1")) {
            clipboard_ = std::make_unique<DataControlClipboard>(connection, desktop);
            provide<Clipboard>(*clipboard_, "wlroots: zwlr_data_control_manager_v1");
        } else {
            // Qt's Wayland clipboard, which the compositor serves while the window has the focus.
            provide<Clipboard>(toolkitClipboard_,
                               "wayland: the toolkit's clipboard (Qt, while the window has the focus)");
        }
        provideNone(Service::Recording, "Wayland 不让一个程序读到别的程序收到的按键和点击");
        if (kde::IsKWin(connection))
            provideKde();
        else if (gnome::IsGnomeSession(connection.offers("gtk_shell1"))) // mutter speaks none of the above
            provideGnome();
    }

    bool hasDesktop() override { return connection_ && connection_->alive(); }
    // The window on the compositor itself; where Qt has no Wayland plugin, as an X client of XWayland.
    std::string toolkitPlatform() const override { return "wayland;xcb"; }

private:
    void provideGnome() {
        gnome_ = std::make_unique<gnome::GnomeServices>(*connection_, consent(), desktopName());
        provide<Input>(gnome_->input(), gnome_->inputImplementation());
        provide<ScreenGrab>(gnome_->screenGrab(), gnome_->screenGrabImplementation());
        provide<Windows>(gnome_->windows(), "gnome: the program's GNOME Shell extension");
        provide<Pointer>(gnome_->pointer(), "gnome: the program's GNOME Shell extension");
        provide<Hotkeys>(gnome_->hotkeys(), "gnome: the program's GNOME Shell extension (accelerators)");
        provide<Clipboard>(gnome_->clipboard(), "wayland: wl_data_device through a window of its own that takes the "
                                                "focus, while the seat has a keyboard");
        if (!gnomeIntegration_) provideGnomeIntegration();
        provideNone(Service::Recording,
                    "GNOME Shell 把送往其他窗口的点击和按键直接交给那些窗口，Wayland 上没有途径让本程序看到它们");
    }

    void provideGnomeIntegration() {
        gnomeIntegration_ = std::make_unique<gnome::GnomeIntegration>(integration());
        provide<Integration>(*gnomeIntegration_,
                             "xdg: autostart and desktop entries; the GNOME Shell extension (--gnome-extension)");
    }

    std::unique_ptr<gnome::GnomeIntegration> gnomeIntegration_;

    // KWin gives the services that wlroots' protocols give elsewhere through its own protocols and D-Bus.
    void provideKde() {
        kde_ = std::make_unique<kde::KdeServices>(*connection_, desktopName());
        provide<Input>(kde_->input(), "kde: org_kde_kwin_fake_input (KWin asks for the program's desktop entry)");
        if (kde_->kwinOnBus()) {
            provide<Windows>(kde_->windows(), "kde: KWin scripts over D-Bus (workspace.clientList)");
            provide<Pointer>(kde_->pointer(), "kde: KWin scripts over D-Bus (workspace.cursorPos)");
            provide<Hotkeys>(kde_->hotkeys(), "kde: KWin scripts over D-Bus (registerShortcut)");
        } else {
            for (Service service : {Service::Windows, Service::Pointer, Service::Hotkeys})
                provideNone(service, "KWin 不在会话总线上(org.kde.KWin)，本程序无法让它运行脚本");
        }
        if (kde_->screenShotMissing().empty())
            provide<ScreenGrab>(kde_->screenGrab(), "kde: org.kde.KWin.ScreenShot2 (CaptureArea)");
        else
            provideNone(Service::ScreenGrab, kde_->screenShotMissing());
    }

    // The connection goes last, after the services that use it.
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<VirtualInput> input_;
    std::unique_ptr<ScreenCopy> screen_;
    std::unique_ptr<ToplevelWindows> windows_;
    std::unique_ptr<SwayHotkeys> hotkeys_;
    std::unique_ptr<DataControlClipboard> clipboard_;
    std::unique_ptr<gnome::GnomeServices> gnome_;
    std::unique_ptr<kde::KdeServices> kde_;
    ToolkitClipboard toolkitClipboard_{false};
};

} // namespace

std::unique_ptr<Platform> CreateWaylandPlatform() {
    return std::make_unique<WaylandPlatform>();
}

} // namespace platform::wayland
