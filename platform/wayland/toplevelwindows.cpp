/*
 * Mirrors the compositor's windows in toplevels_ and answers lookups by class, title, id or screen
 * point. The manager's listener hands each new window to add(), the handle's listener fills in its
 * Toplevel, and a closed event leads to remove(). Listeners and lookups both touch the list on the
 * connection's thread, the lookups by way of Connection::call(), so the list needs no lock of its
 * own. Places come from a fresh sway tree, matched to the list by class and title together. The
 * destructor still uses the connection, which must therefore outlive this object.
 */
#include "toplevelwindows.h"

#include "platform/wayland/swayipc.h"
#include "platform/wayland/waylandconnection.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

#include <wayland-client.h>

namespace platform::wayland {

namespace {

using Toplevel = ToplevelWindows::Toplevel;

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    // Null becomes an empty string, since a std::string may not be assigned from a null pointer.
    // Title and class take effect at once; only the state flags wait for onDone().
    static_cast<Toplevel*>(data)->title = title ? title : "";
}
void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->appId = appId ? appId : "";
}
void onOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // The event carries the whole set of states, so one missing from the array is off: {minimized}
    // after {activated} gives pendingMinimized true and pendingActivated false. Without this reset
    // a window once minimized would stay so.
    toplevel->pendingMinimized = toplevel->pendingActivated = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
        if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) toplevel->pendingMinimized = true;
        if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel->pendingActivated = true;
    }
}
void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->minimized = toplevel->pendingMinimized;
    toplevel->activated = toplevel->pendingActivated;
}
void onClosed(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // This frees the Toplevel, so the pointer must not be used after it.
    toplevel->owner->remove(toplevel);
}
void onParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}
// The slots follow the protocol's event order, with onOutput serving both entering and leaving an
// output. libwayland aborts on an event whose slot is null, so ignored events need an empty
// function too.
const zwlr_foreign_toplevel_handle_v1_listener kHandleListener = {onTitle, onAppId, onOutput, onOutput,
                                                                  onState, onDone,  onClosed, onParent};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<ToplevelWindows*>(data)->add(handle);
}
void onFinished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    static_cast<ToplevelWindows*>(data)->finished();
}
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {onToplevel, onFinished};

// On a failed request windows is left as it was. Both callers run this outside Connection::call(),
// so waiting for sway does not hold up Wayland events.
bool treeOfSway(std::vector<SwayWindow>& windows) {
    std::string tree;
    if (!SwayRequest(SwayMessage::GetTree, "", tree)) return false;
    windows = SwayWindows(tree);
    return true;
}

} // namespace

ToplevelWindows::ToplevelWindows(Connection& connection, const std::string& desktop, bool sway)
    : connection_(connection), desktop_(desktop), sway_(sway) {
    // If the task does not run or the interface is not offered, manager_ stays null and the list
    // empty, and lookups find nothing.
    connection_.call([this] {
        manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            connection_.bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
        if (!manager_) return;
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
        connection_.roundtrip();
    });
}

ToplevelWindows::~ToplevelWindows() {
    connection_.call([this] {
        if (manager_) {
            // The list ends once the compositor says so (windows may still come until then); only then may the
            // manager go.
            zwlr_foreign_toplevel_manager_v1_stop(manager_);
            // finished() clears manager_ from within this dispatch; without that event the manager
            // is destroyed below instead.
            connection_.dispatchUntil([this] { return !manager_; }, 1000);
            if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
        }
        // Handles go after the wait, because add() can still append some during it.
        for (Toplevel& toplevel : toplevels_)
            zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
        toplevels_.clear();
        connection_.flush();
    });
}

// The null left here ends the destructor's wait and keeps the manager from being destroyed twice.
void ToplevelWindows::finished() {
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
}

void ToplevelWindows::add(zwlr_foreign_toplevel_handle_v1* handle) {
    toplevels_.emplace_back();
    // The listener keeps this address as its data, which works because std::list does not move its
    // elements; a growing vector would leave it dangling.
    Toplevel& toplevel = toplevels_.back();
    toplevel.owner = this;
    toplevel.handle = handle;
    toplevel.id = nextId_++;
    // Set while the manager's event is still being handled, so the handle's own events, dispatched
    // later, find the listener in place.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, &toplevel);
}

void ToplevelWindows::remove(Toplevel* toplevel) {
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    // Compared by address, since two windows can share class and title. The handle is destroyed
    // first because it is read from the element erased here.
    toplevels_.remove_if([toplevel](const Toplevel& listed) { return &listed == toplevel; });
}

Result ToplevelWindows::withoutPlaces() const {
    return Result::unavailable(
        UnavailableText(Service::Windows, desktop_, "Wayland 不告诉程序窗口在屏幕上的位置，只有 sway 的 IPC 给出它"));
}

// No match is still a success, with found at 0; ids count up from 1, so 0 names no window.
Result ToplevelWindows::findWindow(const std::string& classOrTitle, WindowId& found) {
    found = 0;
    if (!connection_.call([&] {
            // Dispatching runs listeners that can add or remove windows, so this comes before the
            // loops and not inside them.
            connection_.roundtrip();
            for (const Toplevel& toplevel : toplevels_)
                if (toplevel.appId == classOrTitle) {
                    found = toplevel.id;
                    return;
                }
            // Titles are tried only once no class has matched: a window of class "a" listed last
            // wins over one titled "a" listed first.
            for (const Toplevel& toplevel : toplevels_)
                if (toplevel.title == classOrTitle) {
                    found = toplevel.id;
                    return;
                }
        }))
        return ConnectionGone(Service::Windows, desktop_);
    return Result::success();
}

Result ToplevelWindows::showWindow(WindowId window) {
    bool listed = false;
    if (!connection_.call([&] {
            for (const Toplevel& toplevel : toplevels_)
                if (toplevel.id == window) {
                    if (toplevel.minimized) zwlr_foreign_toplevel_handle_v1_unset_minimized(toplevel.handle);
                    zwlr_foreign_toplevel_handle_v1_activate(toplevel.handle, connection_.seat());
                    connection_.flush();
                    listed = true;
                    return;
                }
        }))
        return ConnectionGone(Service::Windows, desktop_);
    return listed ? Result::success() : Result::failure();
}

// The strings are written only for a listed window. False also means that the task did not run,
// which is why clientOrigin() asks alive() beforehand.
bool ToplevelWindows::describe(WindowId window, std::string& windowClass, std::string& title) {
    bool listed = false;
    connection_.call([&] {
        connection_.roundtrip(); // a title that changed a moment ago
        for (const Toplevel& toplevel : toplevels_)
            if (toplevel.id == window) {
                windowClass = toplevel.appId;
                title = toplevel.title;
                listed = true;
            }
    });
    return listed;
}

// Among windows with equal class and title, the one that appeared first is given.
WindowId ToplevelWindows::idOf(const SwayWindow& window) {
    WindowId id = 0;
    connection_.call([&] {
        for (const Toplevel& toplevel : toplevels_)
            if (toplevel.appId == window.windowClass && toplevel.title == window.title) {
                id = toplevel.id;
                return;
            }
    });
    return id;
}

// sway's tree and the protocol's list have no common key: a window is known in both by its class and title.
Result ToplevelWindows::clientOrigin(WindowId window, int& x, int& y) {
    x = y = 0;
    if (!sway_) return withoutPlaces();
    std::string windowClass, title;
    if (!connection_.alive()) return ConnectionGone(Service::Windows, desktop_);
    if (!describe(window, windowClass, title)) return Result::failure();
    std::vector<SwayWindow> windows;
    if (!treeOfSway(windows)) return withoutPlaces();
    for (const SwayWindow& shown : windows)
        if (shown.windowClass == windowClass && shown.title == title) {
            x = shown.clientX;
            y = shown.clientY;
            return Result::success();
        }
    return Result::failure();
}

Result ToplevelWindows::windowAt(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    if (!sway_) return withoutPlaces();
    std::vector<SwayWindow> windows;
    if (!treeOfSway(windows)) return withoutPlaces();
    // Floating windows come after the tiled ones they cover, the topmost last.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (it->visible && x >= it->x && x < it->x + it->width && y >= it->y && y < it->y + it->height) {
            // The bounds are half-open: x 100 with width 200 covers 100 to 299, so windows side by
            // side do not both match. The id stays 0 when the protocol's list has no such window,
            // and the result is still a success.
            out.id = idOf(*it);
            out.windowClass = it->windowClass;
            out.title = it->title;
            out.clientX = it->clientX;
            out.clientY = it->clientY;
            return Result::success();
        }
    return Result::failure();
}

} // namespace platform::wayland
