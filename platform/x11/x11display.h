// Connections to the X server. Kept apart from the platform interface because Xlib's headers define
// macros (Status, None, Bool) that clash with ordinary C++ names.
#pragma once

#include <mutex>

struct _XDisplay; // Xlib's Display

namespace platform::x11 {

// Whether the X server named by DISPLAY answers.
bool canOpenDisplay();

// Whether a clipboard manager runs (it owns the CLIPBOARD_MANAGER selection and takes the clipboard over
// from a program that ends).
bool clipboardManagerRunning();

// The script thread's own connection (Qt's connection belongs to the GUI thread). Opened on first use;
// every user holds mutex() for the whole of its requests. X errors on it never end the process: calls
// report failure through their return values instead.
class ScriptConnection {
public:
    ScriptConnection() = default;
    ~ScriptConnection();
    ScriptConnection(const ScriptConnection&) = delete;
    ScriptConnection& operator=(const ScriptConnection&) = delete;

    std::mutex& mutex() { return mutex_; }
    // The open display, or null when no X server answers. Call with mutex() held.
    _XDisplay* display();

private:
    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
    bool triedToOpen_ = false;
};

} // namespace platform::x11
