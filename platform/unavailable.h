// Every service as one that a desktop cannot give: each call answers NotAvailable with a reason that names
// the service and the desktop; the calls that cannot say so answer nothing (0, false, an empty text).
#pragma once

#include "platform/platform.h"

namespace platform {

class Unavailable final : public EveryService {
public:
    // why says what the desktop lacks, for instance "没有 Wayland 协议能读到别的程序收到的按键".
    Unavailable(Service service, const std::string& desktop, const std::string& why);

    Result movePointer(int, int) override { return no(); }
    Result mouseButton(MouseButton, bool) override { return no(); }
    Result key(int, bool) override { return no(); }
    Result typeText(const std::string&) override { return no(); }
    Result pointerPosition(int& x, int& y) override;
    using Hotkeys::registerHotkey;
    Result registerHotkey(int, int, unsigned int) override { return no(); }
    Result unregisterHotkey(int) override { return no(); }
    void setHotkeyHandler(HotkeyHandler) override {}
    Result screenSize(int& width, int& height) override;
    Result grabScreen(int, int, int, int, Image& out) override;
    Result findWindow(const std::string&, WindowId& found) override;
    Result showWindow(WindowId) override { return no(); }
    Result clientOrigin(WindowId, int& x, int& y) override;
    Result windowAt(int, int, WindowInfo& out) override;
    int countProcessesByName(const std::string&) override { return 0; }
    int terminateProcessByName(const std::string&, bool) override { return 0; }
    std::unique_ptr<RunningCommand> startCommand(const std::string&) override { return nullptr; }
    Result startShutdown(const std::string&) override { return no(); }
    Result claimWindowInstance(bool& endedEarlier) override;
    bool throughToolkit() override { return false; }
    Result setClipboardText(const std::string&) override { return no(); }
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override { return false; }
    bool clipboardOutlivesProgram() override { return true; } // nothing to hand over
    Result startInputRecording(InputEventHandler) override { return no(); }
    Result stopInputRecording() override { return Result::success(); } // none runs
    Result setAutostart(bool, const std::string&) override { return no(); }
    Result setFileAssociation(bool, const std::string&) override { return no(); }
    int refreshTrayArea() override { return 0; }
    bool pathExists(const std::string&) override { return false; }
    std::string executablePath() override { return std::string(); }
    std::string runtimeFolder() override { return std::string(); }
    std::string dataFolder() override { return std::string(); }
    Result openExternally(const std::string&) override { return no(); }
    std::unique_ptr<TcpConnection> openTcpConnection(const std::string&, int) override;
    bool inputIsTerminal() override { return false; }
    Result setTerminalEcho(bool) override { return no(); }

    const std::string& reason() const { return reason_; }

private:
    Result no() const { return Result::unavailable(reason_); }
    std::string reason_;
};

} // namespace platform
