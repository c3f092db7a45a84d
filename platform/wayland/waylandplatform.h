// The Wayland desktop: the services its compositor offers, the ones POSIX desktops share from
// posix::PosixServices, and for the rest a reason why this compositor cannot give them.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace platform::wayland {

// Connects to the compositor of WAYLAND_DISPLAY (wayland-0 when unset) and chooses the services it offers.
std::unique_ptr<Platform> CreateWaylandPlatform();

} // namespace platform::wayland
