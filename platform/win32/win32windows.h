// Top-level windows: found by window class, else by exact title; shown, raised and given the focus; the screen
// position of the client area. Callable from any thread.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

// 0 for an empty name or when nothing matches.
WindowId findWindowByClassOrTitle(const std::string& classOrTitle);
// Restores a minimised window, shows a hidden one, and brings it to the foreground. Failed for no window.
Status activateWindow(WindowId window);
Status clientOrigin(WindowId window, int& x, int& y);
// The top-level window at a screen point with its class name, title and client origin. Failed over nothing.
Status windowAtPoint(int x, int y, WindowInfo& out);

} // namespace platform::win32
