// Top-level windows through EWMH on the script thread's connection: search by WM_CLASS, then by exact
// title; restore, raise and activate; the screen position of the client area's corner.
#pragma once

#include <cstdint>
#include <string>

namespace platform::x11 {

class ScriptConnection;

enum class WindowResult { Ok, NoDisplay, NoWindow };

// The topmost client window whose WM_CLASS (instance or class name) equals name, else the topmost whose
// title (_NET_WM_NAME, else WM_NAME) equals it exactly; 0 when none does. name is UTF-8.
std::uint64_t findWindow(ScriptConnection& connection, const std::string& name, WindowResult& result);
// Restores a minimised window, raises it and gives it the focus; waits briefly until the window manager
// has done so, so that the next statement's input reaches it.
WindowResult activateWindow(ScriptConnection& connection, std::uint64_t window);
// The topmost client window holding the screen point, with its WM_CLASS class name, title and client origin;
// NoWindow over the bare desktop.
WindowResult windowAt(ScriptConnection& connection, int x, int y, std::uint64_t& window, std::string& windowClass,
                      std::string& title, int& clientX, int& clientY);
WindowResult clientOrigin(ScriptConnection& connection, std::uint64_t window, int& x, int& y);

} // namespace platform::x11
