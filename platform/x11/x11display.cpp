#include "x11display.h"

#include <X11/Xlib.h>

namespace platform::x11 {

bool canOpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

} // namespace platform::x11
