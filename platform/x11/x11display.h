// Connections to the X server. Kept apart from the platform interface because Xlib's headers define
// macros (Status, None, Bool) that clash with ordinary C++ names.
#pragma once

namespace platform::x11 {

// Whether the X server named by DISPLAY answers.
bool canOpenDisplay();

} // namespace platform::x11
