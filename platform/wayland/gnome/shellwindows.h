// The window list that the program's GNOME Shell extension gives (JSON, bottom of the stack first), and the
// window search over it: by class, then by exact title, and the window under a point.
#pragma once

#include "platform/services/windows.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace platform::wayland::gnome {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool holds(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct ShellWindow {
    WindowId id = 0;
    std::string title;
    std::string windowClass; // WM_CLASS of X clients, the app id of Wayland clients
    Rect frame;              // the window as the user sees it, without shadows
    Rect client;             // its client area
    bool minimized = false;
    bool visible = false; // shown on the current workspace
    bool focused = false;
};

// The windows of the extension's answer; false when it is not such a list.
bool ParseShellWindows(const QByteArray& json, std::vector<ShellWindow>& windows);

// The topmost window whose class is name, else the topmost whose whole title is name; 0 when none.
WindowId FindShellWindow(const std::vector<ShellWindow>& windows, const std::string& name);

// The topmost shown window whose frame holds the point; null over the bare desktop.
const ShellWindow* ShellWindowAt(const std::vector<ShellWindow>& windows, int x, int y);

const ShellWindow* ShellWindowById(const std::vector<ShellWindow>& windows, WindowId id);

} // namespace platform::wayland::gnome
