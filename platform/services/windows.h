// Top-level windows: found by class or title, raised and given the focus, their client area's position, and
// the window under a point of the screen.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <cstdint>
#include <string>

namespace platform {

// Opaque handle of a top-level window; 0 means "none".
using WindowId = std::uint64_t;

// The top-level window at a point of the screen, as the window search knows it.
struct WindowInfo {
    WindowId id = 0;
    std::string windowClass; // what findWindow takes first
    std::string title;
    int clientX = 0; // screen position of the client area's top-left corner
    int clientY = 0;
};

class Windows {
public:
    static constexpr Service kService = Service::Windows;
    virtual ~Windows() = default;
    // By window class first, then by exact title; found is 0 (and the result Ok) when nothing matches.
    virtual Result findWindow(const std::string& classOrTitle, WindowId& found) = 0;
    // Restore if minimised, raise, give the focus.
    virtual Result showWindow(WindowId window) = 0;
    // Screen position of the top-left corner of the window's client area.
    virtual Result clientOrigin(WindowId window, int& x, int& y) = 0;
    // The topmost top-level window that holds the screen point; Failed when none does (the bare desktop).
    virtual Result windowAt(int x, int y, WindowInfo& out) = 0;
};

} // namespace platform
