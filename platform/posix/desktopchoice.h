// Which kind of desktop a session on a POSIX system has: RENDAVOXIL_PLATFORM when it names one, else
// Wayland when WAYLAND_DISPLAY is set, else X11.
#pragma once

#include <string>

namespace platform::posix {

enum class DesktopKind { X11, Wayland };

struct DesktopChoice {
    DesktopKind kind = DesktopKind::X11;
    // Set when the override names no desktop; the kind is then the one the session gives.
    std::string problem;
};

// The values of RENDAVOXIL_PLATFORM ("x11" or "wayland", in any letter case) and WAYLAND_DISPLAY; null or
// empty when unset. Without a Wayland display X11 serves, whether DISPLAY is set or not (it then says that it
// cannot connect).
DesktopChoice ChooseDesktop(const char* override, const char* waylandDisplay);

// The same from this process's environment.
DesktopChoice ChooseSessionDesktop();

} // namespace platform::posix
