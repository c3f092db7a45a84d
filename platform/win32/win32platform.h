// The Windows backend of the platform layer: SendInput and SetCursorPos, RegisterHotKey, BitBlt grabs, Toolhelp
// processes, FindWindow, cmd.exe, FindFirstFile, ShellExecuteEx and the current user's registry. Plain Win32.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace platform::win32 {

class HotkeyWindow;
class InputHooks;
class WindowInstance;

// Texts cross as UTF-8 and paths in the ANSI code page, the W functions get UTF-16; incoming bytes that are not
// valid UTF-8 are taken in the ANSI code page. Hotkeys, like the window that receives them, belong to the GUI
// thread, as does the window instance; the rest may be called from any thread.
class Win32Platform : public Platform {
public:
    Win32Platform();
    ~Win32Platform() override;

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
    std::unique_ptr<HotkeyWindow> hotkeys_;
    std::unique_ptr<WindowInstance> instance_;
    std::unique_ptr<InputHooks> recorder_;
};

} // namespace platform::win32
