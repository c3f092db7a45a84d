// The Linux/X11 backend of the platform layer: XTest input and EWMH windows on the script thread's own
// connection, hotkeys on Qt's connection, processes from /proc, XDG files for the desktop integration.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace platform::x11 {

class HotkeyGrabber;
class InputRecorder;
class InstanceLock;
class ScreenGrabber;
class ScriptConnection;

class X11Platform : public Platform {
public:
    X11Platform();
    ~X11Platform() override;

    bool hasDesktop() override;
    Status movePointer(int x, int y) override;
    Status pointerPosition(int& x, int& y) override;
    Status mouseButton(MouseButton button, bool down) override;
    Status key(int virtualKey, bool down) override;
    Status registerHotkey(int id, int virtualKey) override;
    Status unregisterHotkey(int id) override;
    void setHotkeyHandler(HotkeyHandler handler) override;
    Status screenSize(int& width, int& height) override;
    Status grabScreen(int x, int y, int width, int height, Image& out) override;
    int countProcessesByName(const std::string& exeName) override;
    int terminateProcessByName(const std::string& exeName, bool skipSelf) override;
    WindowId findWindow(const std::string& classOrTitle) override;
    Status showWindow(WindowId window) override;
    Status clientOrigin(WindowId window, int& x, int& y) override;
    Status windowAt(int x, int y, WindowInfo& out) override;
    Status startInputRecording(InputEventHandler handler) override;
    Status stopInputRecording() override;
    std::unique_ptr<RunningCommand> startCommand(const std::string& commandLine) override;
    Status startShutdown(const std::string& arguments) override;
    bool pathExists(const std::string& pathPattern) override;
    std::string executablePath() override;
    std::string runtimeFolder() override;
    std::string dataFolder() override;
    bool inputIsTerminal() override;
    Status setTerminalEcho(bool on) override;
    Status openExternally(const std::string& addressOrPath) override;
    std::unique_ptr<TcpConnection> openTcpConnection(const std::string& host, int port) override;
    int claimWindowInstance() override;
    bool clipboardOutlivesProgram() override;
    Status setAutostart(bool enabled, const std::string& programPath) override;
    Status setFileAssociation(bool enabled, const std::string& programPath) override;
    int refreshTrayArea() override;

private:
    std::unique_ptr<ScriptConnection> connection_; // the script thread's
    std::unique_ptr<HotkeyGrabber> hotkeys_;       // the GUI thread's, on Qt's connection
    std::unique_ptr<ScreenGrabber> screen_;        // on the script thread's connection
    std::unique_ptr<InstanceLock> instanceLock_;
    std::unique_ptr<InputRecorder> recorder_; // connections of its own
};

} // namespace platform::x11
