// The desktop of a session on a POSIX system, chosen when the program starts.
#include "platform/platform.h"
#include "platform/posix/desktopchoice.h"
#include "platform/startingconsole.h"
#include "platform/wayland/waylandplatform.h"
#include "platform/x11/x11platform.h"

namespace platform {

std::unique_ptr<Platform> createPlatform() {
    if (posix::ChooseSessionDesktop().kind == posix::DesktopKind::Wayland) return wayland::CreateWaylandPlatform();
    return std::make_unique<x11::X11Platform>();
}

std::string desktopChoiceProblem() {
    return posix::ChooseSessionDesktop().problem;
}

void useStartingConsole() {} // a program started from a terminal has its streams

} // namespace platform
