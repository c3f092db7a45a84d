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
class Win32Platform : public Platform, public EveryService {
public:
    Win32Platform();
    ~Win32Platform() override;

    bool hasDesktop() override;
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
    int countProcessesByName(const std::string& exeName) override;
    int terminateProcessByName(const std::string& exeName, bool skipSelf) override;
    Result findWindow(const std::string& classOrTitle, WindowId& found) override;
    Result showWindow(WindowId window) override;
    Result clientOrigin(WindowId window, int& x, int& y) override;
    Result windowAt(int x, int y, WindowInfo& out) override;
    Result startInputRecording(InputEventHandler handler) override;
    Result stopInputRecording() override;
    std::unique_ptr<RunningCommand> startCommand(const std::string& commandLine) override;
    Result startShutdown(const std::string& arguments) override;
    bool pathExists(const std::string& pathPattern) override;
    std::string executablePath() override;
    std::string runtimeFolder() override;
    std::string dataFolder() override;
    bool inputIsTerminal() override;
    Result setTerminalEcho(bool on) override;
    Result openExternally(const std::string& addressOrPath) override;
    std::unique_ptr<TcpConnection> openTcpConnection(const std::string& host, int port) override;
    Result claimWindowInstance(bool& endedEarlier) override;
    bool throughToolkit() override { return true; }
    Result setClipboardText(const std::string& text) override;
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override { return false; } // the toolkit knows
    bool clipboardOutlivesProgram() override;
    Result setAutostart(bool enabled, const std::string& programPath) override;
    Result setFileAssociation(bool enabled, const std::string& programPath) override;
    int refreshTrayArea() override;

private:
    std::unique_ptr<HotkeyWindow> hotkeys_;
    std::unique_ptr<WindowInstance> instance_;
    std::unique_ptr<InputHooks> recorder_;
};

} // namespace platform::win32
