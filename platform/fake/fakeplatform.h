// A recording platform for unit tests: remembers every call as a line of text and answers from a
// scripted desktop (pointer, windows, processes, existing paths, screen picture).
#pragma once

#include "platform/platform.h"

#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace platform::fake {

// The scripted state's names (windows, processes, screen) hide the accessors of platform::Platform with the same
// names: the code under test reaches the services through platform::Platform&, the tests set the state here.
class FakePlatform : public Platform, public EveryService {
public:
    FakePlatform();

    bool hasDesktop() override { return desktopPresent; }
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
    bool throughToolkit() override { return clipboardThroughToolkit; }
    Result setClipboardText(const std::string& text) override;
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override;
    bool clipboardOutlivesProgram() override;
    Result setAutostart(bool enabled, const std::string& programPath) override;
    Result setFileAssociation(bool enabled, const std::string& programPath) override;
    int refreshTrayArea() override;

    // A desktop that cannot give the service: its calls answer NotAvailable, naming it and this desktop.
    void makeUnavailable(Service service, const std::string& why) { provideNone(service, why); }

    // --- what the tests read -------------------------------------------------------------
    std::vector<std::string> calls() const;
    void clearCalls();

    // --- the scripted desktop ------------------------------------------------------------
    struct FakeWindow {
        std::string windowClass;
        std::string title;
        int clientX = 0;
        int clientY = 0;
        int width = 0; // the client area's size, for windowAt
        int height = 0;
    };
    int pointerX = 0;
    int pointerY = 0;
    int screenWidth = 1920;
    int screenHeight = 1080;
    Image screen; // what grabs see; black where it does not reach, 0 beyond screenWidth x screenHeight
    long long maxGrabPixels = INT_MAX / 4;  // a larger grab fails, as one too large for an image does
    std::map<WindowId, FakeWindow> windows; // searched in id order (windowAt: the first is on top)
    std::vector<std::string> processes;     // executable names in listing order
    std::set<std::string> existingPaths;    // exact paths that pathExists accepts
    int commandExitCode = 0;
    std::string typeTextFailure; // not empty: typeText fails with this reason
    // Combinations (virtual key, modifiers) that another program holds: registering them fails.
    std::set<std::pair<int, unsigned int>> takenHotkeys;
    bool desktopPresent = true;
    std::string executable = "/opt/rendavoxil/rendavoxil";
    std::string runtimeDirectory = "/run/user/1000";
    std::string dataDirectory = "/home/user/.local/share/Rendavoxil";
    bool terminalInput = false;
    Status openAnswer = Status::Ok; // what openExternally answers
    int earlierWindowInstance = 0;  // what claimWindowInstance answers: 1 ended one, 0 none, -1 cannot claim
    bool clipboardKept = true;
    bool clipboardThroughToolkit = true; // false: the clipboard below is the desktop's
    std::string clipboardContent;

    // Delivers a hotkey as if it had been pressed.
    void pressHotkey(int id);
    // The scripted input source: hands each event to the recording handler, as the desktop would while a
    // recording runs; returns false (and drops them) when none runs.
    bool feedInput(const std::vector<InputEvent>& events);

private:
    void record(const std::string& call);
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    HotkeyHandler hotkeyHandler_;
    InputEventHandler inputHandler_;
};

} // namespace platform::fake
