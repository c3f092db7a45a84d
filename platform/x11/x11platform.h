// The Linux/X11 backend of the platform layer: XTest input and EWMH windows on the script thread's own
// connection, hotkeys on Qt's connection, processes from /proc, XDG files for the desktop integration.
#pragma once

#include "platform/platform.h"
#include "platform/posix/posixservices.h"

#include <memory>

namespace platform::x11 {

class HotkeyGrabber;
class InputRecorder;
class ScreenGrabber;
class ScriptConnection;

// The X11 desktop: its own services here, the ones POSIX desktops share from posix::PosixServices.
class X11Platform : public posix::PosixDesktop,
                    public Input,
                    public Pointer,
                    public Hotkeys,
                    public ScreenGrab,
                    public Windows,
                    public Recording,
                    public Clipboard {
public:
    X11Platform();
    ~X11Platform() override;

    bool hasDesktop() override;
    std::string toolkitPlatform() const override { return "xcb"; }
    Result movePointer(int x, int y) override;
    Result pointerPosition(int& x, int& y) override;
    Result mouseButton(MouseButton button, bool down) override;
    Result key(int virtualKey, bool down) override;
    Result typeText(const std::string& utf8) override;
    using Hotkeys::registerHotkey;
    Result registerHotkey(int id, int virtualKey, unsigned int modifiers) override;
    Result unregisterHotkey(int id) override;
    void setHotkeyHandler(HotkeyHandler handler) override;
    Result screenSize(int& width, int& height) override;
    Result grabScreen(int x, int y, int width, int height, Image& out) override;
    Result findWindow(const std::string& classOrTitle, WindowId& found) override;
    Result showWindow(WindowId window) override;
    Result clientOrigin(WindowId window, int& x, int& y) override;
    Result windowAt(int x, int y, WindowInfo& out) override;
    Result startInputRecording(InputEventHandler handler) override;
    Result stopInputRecording() override;
    bool throughToolkit() override { return true; }
    Result setClipboardText(const std::string& text) override;
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override { return false; } // the toolkit knows
    bool clipboardOutlivesProgram() override;

private:
    std::unique_ptr<ScriptConnection> connection_; // the script thread's
    std::unique_ptr<HotkeyGrabber> hotkeys_;       // the GUI thread's, on Qt's connection
    std::unique_ptr<ScreenGrabber> screen_;        // on the script thread's connection
    std::unique_ptr<InputRecorder> recorder_;      // connections of its own
};

} // namespace platform::x11
