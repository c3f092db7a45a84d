#include "x11display.h"

#include <X11/Xlib.h>
#include <atomic>

namespace platform::x11 {

namespace {

// Xlib's error handler is process-wide. Ours ignores errors on the script connection (a window that
// vanished between two requests is ordinary) and passes the others on to whoever handled them before.
std::atomic<Display*> scriptDisplay{nullptr};
XErrorHandler previousHandler = nullptr;

int onXError(Display* display, XErrorEvent* event) {
    if (display == scriptDisplay.load() || !previousHandler) return 0;
    return previousHandler(display, event);
}

void installErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        previousHandler = XSetErrorHandler(onXError);
        if (previousHandler == onXError) previousHandler = nullptr;
    });
}

} // namespace

bool canOpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool clipboardManagerRunning() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", True);
    const bool running = manager != None && XGetSelectionOwner(display, manager) != None;
    XCloseDisplay(display);
    return running;
}

ScriptConnection::~ScriptConnection() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (display_) {
        if (scriptDisplay.load() == display_) scriptDisplay = nullptr;
        XCloseDisplay(display_);
    }
}

_XDisplay* ScriptConnection::display() {
    if (!triedToOpen_) {
        triedToOpen_ = true;
        display_ = XOpenDisplay(nullptr);
        if (display_) {
            scriptDisplay = display_;
            installErrorHandler();
        }
    }
    return display_;
}

} // namespace platform::x11
