#include "desktopchoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform::posix {

namespace {
bool set(const char* value) {
    return value && *value;
}
} // namespace

DesktopChoice ChooseDesktop(const char* override, const char* waylandDisplay) {
    DesktopChoice choice;
    choice.kind = set(waylandDisplay) ? DesktopKind::Wayland : DesktopKind::X11;
    if (!set(override)) return choice;
    std::string name(override);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "x11")
        choice.kind = DesktopKind::X11;
    else if (name == "wayland")
        choice.kind = DesktopKind::Wayland;
    else
        choice.problem = "RENDAVOXIL_PLATFORM=" + std::string(override) + " 不是可选的桌面：须为 x11 或 wayland";
    return choice;
}

DesktopChoice ChooseSessionDesktop() {
    return ChooseDesktop(std::getenv("RENDAVOXIL_PLATFORM"), std::getenv("WAYLAND_DISPLAY"));
}

} // namespace platform::posix
