// Windows and the pointer on KDE, as KWin's scripts see them: the windows found by class (the Wayland app id or
// the X class, KWin's resourceClass, or its resourceName) and then by exact title, given the focus, their client
// area's corner, the window under a point, and where the pointer is.
#pragma once

#include "platform/platform.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::wayland::kde {

class KWinScripts;

// One window as the listing script reports it.
struct KWinWindow {
    std::string uuid; // KWin's internalId
    std::string caption;
    std::string resourceClass;
    std::string resourceName;
    int frame[4] = {0, 0, 0, 0};  // x, y, width, height: the window with KWin's decoration, without shadows
    int buffer[4] = {0, 0, 0, 0}; // the client's own surface
    bool minimized = false;
    bool desktopWindow = false;
    bool onCurrentDesktop = true;
    int stacking = 0; // higher is nearer the top
};

// The windows of the listing script's answer, in KWin's order; false when the answer is not one.
bool ParseWindowList(const std::string& answer, std::vector<KWinWindow>& windows);

// The screen position of the client area's corner: the client's surface where KWin decorates the window around
// it, else (the client draws its own title bar and shadows) the frame.
void ClientCorner(const KWinWindow& window, int& x, int& y);

// The topmost window that holds the point on the current desktop, neither minimised nor the desktop's own
// background window; null when there is none.
const KWinWindow* TopWindowAt(const std::vector<KWinWindow>& windows, int x, int y);

class KWinWindows final : public Windows, public Pointer {
public:
    explicit KWinWindows(KWinScripts& scripts);

    Result findWindow(const std::string& classOrTitle, WindowId& found) override;
    Result showWindow(WindowId window) override;
    Result clientOrigin(WindowId window, int& x, int& y) override;
    Result windowAt(int x, int y, WindowInfo& out) override;
    Result pointerPosition(int& x, int& y) override;

private:
    Result list(std::vector<KWinWindow>& windows);
    WindowId idOf(const std::string& uuid);
    std::string uuidOf(WindowId id);
    // What a script that did not answer as it should gives: unavailable when KWin runs none, else Failed.
    static Result noAnswer(const Result& failed, const std::string& answer);

    KWinScripts& scripts_;
    std::mutex mutex_;
    std::map<std::string, WindowId> ids_; // KWin's ids as the program's handles, never given twice
    WindowId next_ = 1;
};

} // namespace platform::wayland::kde
