// Windows on wlroots compositors: listed, found by class (app_id) or title, restored and activated through
// zwlr_foreign_toplevel_manager_v1; where the compositor is sway, their places on the screen from its IPC, since
// no protocol gives them.
#pragma once

#include "platform/platform.h"

#include <list>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace platform::wayland {

class Connection;
struct SwayWindow;

class ToplevelWindows final : public Windows {
public:
    // sway: whether its IPC can tell where the windows are.
    ToplevelWindows(Connection& connection, const std::string& desktop, bool sway);
    ~ToplevelWindows() override;

    Result findWindow(const std::string& classOrTitle, WindowId& found) override;
    Result showWindow(WindowId window) override;
    Result clientOrigin(WindowId window, int& x, int& y) override;
    Result windowAt(int x, int y, WindowInfo& out) override;

    // What the compositor said of one window; public for the protocol's listeners.
    struct Toplevel {
        ToplevelWindows* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        WindowId id = 0;
        std::string title, appId;
        bool minimized = false, activated = false;
        bool pendingMinimized = false, pendingActivated = false;
    };
    void add(zwlr_foreign_toplevel_handle_v1* handle);
    void finished(); // the compositor ended the list
    void remove(Toplevel* toplevel);

private:
    // The class and title of a listed window; false when it is not (any more).
    bool describe(WindowId window, std::string& windowClass, std::string& title);
    // The listed window sway shows as this one of its tree; 0 when none.
    WindowId idOf(const SwayWindow& window);
    Result withoutPlaces() const;

    Connection& connection_;
    std::string desktop_;
    bool sway_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::list<Toplevel> toplevels_; // on the connection's thread, in the order they appeared
    WindowId nextId_ = 1;
};

} // namespace platform::wayland
