/*
 * Finds, inspects and activates client windows by querying the X server and the properties a
 * window manager keeps on the root window. The functions outside the unnamed namespace hold the
 * connection's mutex until they return and give NoDisplay when there is no display; the helpers
 * take a bare Display and rely on that lock. findWindow and windowAt walk clientWindows from the
 * front, so the first hit wins. The ids handed out are plain X window ids, which activateWindow
 * and clientOrigin put to the server again.
 */
#include "x11windows.h"

#include "x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::x11 {

namespace {

constexpr int kSettleLimitMs = 1000; // the longest a showwindow waits for the window manager
// A window that is not even shown yet takes no input at all: a busy window manager gets this long to map it.
constexpr int kMapLimitMs = 3000;

// False creates an atom that does not exist yet, so a hint nobody has set reads as a missing
// property and not as atom 0.
Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

// A property of 32-bit items (windows, atoms, cardinals) as a list; empty when it is missing.
std::vector<unsigned long> longProperty(Display* display, Window window, Atom property, Atom type) {
    std::vector<unsigned long> items;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 65536 items are read. When the property has
    // another type, Xlib still reports success but hands over no items, and the list stays empty.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format, &count, &remaining,
                           &data) != Success)
        return items;
    // Where long has 64 bits each item takes 8 bytes in memory although format says 32; a cast to
    // a 32-bit type would read the halves of the items as separate values.
    if (data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data); // Xlib hands 32-bit items as long
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

// A window manager without EWMH support counts as none here, so clientWindows and activateWindow
// then work on the X windows directly.
bool hasWindowManager(Display* display) {
    return !longProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW)
                .empty();
}

// Client windows from the top of the stacking order down.
std::vector<Window> clientWindows(Display* display) {
    const Window root = DefaultRootWindow(display);
    std::vector<unsigned long> list =
        longProperty(display, root, atom(display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    // This list runs from the oldest window to the newest, so the reversal below gives the newest
    // first, which need not be the topmost.
    if (list.empty()) list = longProperty(display, root, atom(display, "_NET_CLIENT_LIST"), XA_WINDOW);
    std::vector<Window> windows(list.rbegin(), list.rend());
    // An empty list under a running manager means that there are no clients. The root's children
    // would be frames and helper windows there, so they are not taken.
    if (!windows.empty() || hasWindowManager(display)) return windows;
    // No window manager: the mapped children of the root are the clients (the last child is on top).
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return windows;
    // The test comes before the decrement: a count of 3 visits 2, 1, 0, and a count of 0 visits
    // nothing although the index is unsigned.
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            windows.push_back(children[i]);
    }
    if (children) XFree(children);
    return windows;
}

// Either half of WM_CLASS is enough, compared exactly and with case. A window without the property
// never matches.
bool classMatches(Display* display, Window window, const std::string& name) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    const bool match = (hint.res_name && name == hint.res_name) || (hint.res_class && name == hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
}

std::string utf8Title(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, atom(display, "_NET_WM_NAME"), 0, 1 << 16, False,
                           atom(display, "UTF8_STRING"), &type, &format, &count, &remaining, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    // An empty _NET_WM_NAME is treated like a missing one and leads on to WM_NAME.
    if (!title.empty()) return title;
    // WM_NAME may be Latin-1 or compound text: let Xlib convert it.
    XTextProperty text{};
    if (!XGetWMName(display, window, &text)) return title;
    char** list = nullptr;
    int listCount = 0;
    // A positive result counts characters that could not be converted; the text is still usable
    // then, so only the negative error codes are refused.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &listCount) >= Success && list) {
        if (listCount > 0 && list[0]) title = list[0];
        XFreeStringList(list);
    }
    if (text.value) XFree(text.value);
    return title;
}

Window activeWindow(Display* display) {
    const std::vector<unsigned long> active =
        longProperty(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    // 0 stands for a missing property and also for a stored None, which means that no window is
    // active.
    return active.empty() ? 0 : active.front();
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Window managers listen on the root for these two masks, so the event goes there while its window
// field names the window meant. It may wait in Xlib's buffer until the XSync in activateWindow.
void sendToRoot(Display* display, Window window, Atom type, long l0, long l1 = 0, long l2 = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The child of the root that holds window (its frame under a window manager).
Window topLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    // Climbs until the parent is the root: for a client inside a frame the first step moves to the
    // frame and the second returns it. The root itself has parent 0 and gives 0; the bound of 64
    // keeps the walk finite.
    for (int depth = 0; depth < 64 && window; ++depth) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
    return 0;
}

std::string className(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return std::string();
    std::string name = hint.res_class ? hint.res_class : (hint.res_name ? hint.res_name : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
}

} // namespace

WindowResult windowAt(ScriptConnection& connection, int x, int y, std::uint64_t& id, std::string& windowClass,
                      std::string& title, int& clientX, int& clientY) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    // Without an Ok result id is 0 and the other outputs keep what the caller had in them.
    id = 0;
    Display* display = connection.display();
    if (!display) return WindowResult::NoDisplay;
    const Window root = DefaultRootWindow(display);
    int childX = 0, childY = 0;
    Window topLevel = 0;
    // Translating from the root to itself leaves the point as it is; the call is made for
    // topLevel, the mapped child of the root under that point, or 0 over the bare desktop.
    if (!XTranslateCoordinates(display, root, root, x, y, &childX, &childY, &topLevel) || !topLevel)
        return WindowResult::NoWindow;
    for (Window window : clientWindows(display)) {
        // Under a window manager topLevel is often a frame while the list holds the client inside
        // it, so the client is traced up to its frame. Comparing directly first saves those round
        // trips for an unframed window.
        if (window != topLevel && topLevelOf(display, window) != topLevel) continue;
        Window child = 0;
        XTranslateCoordinates(display, window, root, 0, 0, &clientX, &clientY, &child);
        id = window;
        windowClass = className(display, window);
        title = utf8Title(display, window);
        return WindowResult::Ok;
    }
    // A root child that holds no listed client, such as a popup menu, ends here; windows beneath
    // it are not considered.
    return WindowResult::NoWindow;
}

std::uint64_t findWindow(ScriptConnection& connection, const std::string& name, WindowResult& result) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) {
        result = WindowResult::NoDisplay;
        return 0;
    }
    result = WindowResult::NoWindow;
    // Untitled windows have an empty title, so an empty name would match the first of them.
    if (name.empty()) return 0;
    const std::vector<Window> windows = clientWindows(display);
    // The class pass covers all windows before any title is read: a class match in third place
    // beats a title match in first place.
    for (Window window : windows)
        if (classMatches(display, window, name)) {
            result = WindowResult::Ok;
            return window;
        }
    for (Window window : windows)
        if (utf8Title(display, window) == name) {
            result = WindowResult::Ok;
            return window;
        }
    return 0;
}

WindowResult activateWindow(ScriptConnection& connection, std::uint64_t id) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) return WindowResult::NoDisplay;
    const Window window = static_cast<Window>(id);
    XWindowAttributes attributes{};
    // Reading the attributes serves as the check that the window exists.
    if (!id || !XGetWindowAttributes(display, window, &attributes)) return WindowResult::NoWindow;
    const bool managed = hasWindowManager(display);
    if (managed) {
        // Source 2 ("pager"): a request on the user's behalf, which window managers do not refuse as focus
        // stealing. Activation restores a minimised window and raises it.
        XMapWindow(display, window);
        sendToRoot(display, window, atom(display, "_NET_ACTIVE_WINDOW"), 2, CurrentTime, 0);
    } else {
        // No manager will act on a request, so the window is mapped and raised directly. The focus
        // waits for the loop, since X refuses it to a window that is not viewable.
        XMapRaised(display, window);
    }
    XSync(display, False);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // A late appearance can move this deadline: a window first seen viewable at 700 ms gets until
    // 1200 ms, one seen at 200 ms keeps the 1000 ms.
    auto deadline = start + std::chrono::milliseconds(kSettleLimitMs);
    const auto mapDeadline = start + std::chrono::milliseconds(kMapLimitMs);
    bool active = false, viewable = false;
    int stableSamples = 0;
    int lastX = 0, lastY = 0;
    for (;;) {
        const auto now = Clock::now();
        if (now >= (viewable ? deadline : mapDeadline)) break;
        // Once active is true it is not asked again, so losing the focus during the animation does
        // not restart this part.
        if (!active && isViewable(display, window)) {
            // Shown late: the window manager still gets a while to activate it.
            if (!viewable) deadline = std::max(deadline, now + std::chrono::milliseconds(kSettleLimitMs / 2));
            viewable = true;
            if (!managed) {
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                XSync(display, False);
                break;
            }
            active = activeWindow(display) == window;
        }
        if (active) {
            // A restore may be animated: wait until the window stands still, so that a following
            // pointer move relative to it lands where the script means.
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
            // A changed position starts again at 1: x values of 100, 120, 120, 120 with a steady y
            // count 1, 1, 2, 3, and the third equal sample ends the wait.
            stableSamples = (stableSamples > 0 && x == lastX && y == lastY) ? stableSamples + 1 : 1;
            lastX = x;
            lastY = y;
            if (stableSamples >= 3) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(active ? 10 : 5));
    }
    // Ok is also the result when the time ran out, so it does not prove that the window has the
    // focus.
    return WindowResult::Ok;
}

WindowResult clientOrigin(ScriptConnection& connection, std::uint64_t id, int& x, int& y) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    x = y = 0;
    Display* display = connection.display();
    if (!display) return WindowResult::NoDisplay;
    Window child = 0;
    // Point (0, 0) is the inner corner of the client window itself, so a manager's frame and title
    // bar are left out.
    if (!id ||
        !XTranslateCoordinates(display, static_cast<Window>(id), DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return WindowResult::NoWindow;
    return WindowResult::Ok;
}

} // namespace platform::x11
