// The monitors of a GNOME session in screen (stage) coordinates, from mutter's display configuration
// (org.gnome.Mutter.DisplayConfig), and the rectangle that holds them all: the screen the program grabs.
#pragma once

#include "platform/wayland/gnome/shellwindows.h"

#include <vector>

namespace platform::wayland::gnome {

class SessionBus;

// The logical monitors; false when mutter does not answer.
bool ReadMonitors(SessionBus& bus, std::vector<Rect>& monitors);

// The smallest rectangle that holds every monitor (empty for none).
Rect BoundsOf(const std::vector<Rect>& monitors);

} // namespace platform::wayland::gnome
