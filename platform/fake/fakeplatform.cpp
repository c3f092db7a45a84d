#include "fakeplatform.h"

#include "platform/posix/posixtcpconnection.h"

#include <algorithm>
#include <climits>

namespace platform::fake {

namespace {
const char* buttonName(MouseButton button) {
    switch (button) {
    case MouseButton::Left:
        return "left";
    case MouseButton::Right:
        return "right";
    case MouseButton::Middle:
        return "middle";
    }
    return "?";
}
} // namespace

void FakePlatform::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

std::vector<std::string> FakePlatform::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void FakePlatform::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

Status FakePlatform::movePointer(int x, int y) {
    record("movePointer " + std::to_string(x) + " " + std::to_string(y));
    pointerX = x;
    pointerY = y;
    return Status::Ok;
}

Status FakePlatform::pointerPosition(int& x, int& y) {
    record("pointerPosition");
    x = pointerX;
    y = pointerY;
    return Status::Ok;
}

Status FakePlatform::mouseButton(MouseButton button, bool down) {
    record(std::string("mouseButton ") + buttonName(button) + (down ? " down" : " up"));
    return Status::Ok;
}

Status FakePlatform::key(int virtualKey, bool down) {
    record("key " + std::to_string(virtualKey) + (down ? " down" : " up"));
    return Status::Ok;
}

Status FakePlatform::registerHotkey(int id, int virtualKey) {
    record("registerHotkey " + std::to_string(id) + " " + std::to_string(virtualKey));
    return Status::Ok;
}

Status FakePlatform::unregisterHotkey(int id) {
    record("unregisterHotkey " + std::to_string(id));
    return Status::Ok;
}

void FakePlatform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeyHandler_ = std::move(handler);
}

void FakePlatform::pressHotkey(int id) {
    if (hotkeyHandler_) hotkeyHandler_(id);
}

Status FakePlatform::screenSize(int& width, int& height) {
    record("screenSize");
    width = screenWidth;
    height = screenHeight;
    return Status::Ok;
}

Status FakePlatform::grabScreen(int x, int y, int width, int height, Image& out) {
    record("grabScreen " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(height));
    out = Image{};
    if (width <= 0 || height <= 0) return Status::Ok;
    if (static_cast<long long>(width) * height > maxGrabPixels) return Status::Failed;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0u);
    // Only the part on the screen is visited: a rectangle far past its edge stays zero-valued at once.
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, screenWidth);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, screenHeight);
    for (long long sy = top; sy < bottom; ++sy)
        for (long long sx = left; sx < right; ++sx)
            out.pixels[static_cast<size_t>(sy - y) * out.width + static_cast<size_t>(sx - x)] =
                sx < screen.width && sy < screen.height ? screen.pixels[static_cast<size_t>(sy * screen.width + sx)]
                                                        : 0xFF000000u;
    return Status::Ok;
}

int FakePlatform::countProcessesByName(const std::string& exeName) {
    record("countProcessesByName " + exeName);
    return static_cast<int>(std::count(processes.begin(), processes.end(), exeName));
}

int FakePlatform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    record("terminateProcessByName " + exeName + (skipSelf ? " skipSelf" : ""));
    const auto it = std::find(processes.begin(), processes.end(), exeName);
    if (it == processes.end()) return 0;
    processes.erase(it);
    return 1;
}

WindowId FakePlatform::findWindow(const std::string& classOrTitle) {
    record("findWindow " + classOrTitle);
    for (const auto& [id, window] : windows)
        if (window.windowClass == classOrTitle) return id;
    for (const auto& [id, window] : windows)
        if (window.title == classOrTitle) return id;
    return 0;
}

Status FakePlatform::showWindow(WindowId window) {
    record("showWindow " + std::to_string(window));
    return windows.count(window) ? Status::Ok : Status::Failed;
}

Status FakePlatform::clientOrigin(WindowId window, int& x, int& y) {
    record("clientOrigin " + std::to_string(window));
    const auto it = windows.find(window);
    if (it == windows.end()) return Status::Failed;
    x = it->second.clientX;
    y = it->second.clientY;
    return Status::Ok;
}

Status FakePlatform::windowAt(int x, int y, WindowInfo& out) {
    record("windowAt " + std::to_string(x) + " " + std::to_string(y));
    out = WindowInfo();
    for (const auto& [id, window] : windows)
        if (x >= window.clientX && x < window.clientX + window.width && y >= window.clientY &&
            y < window.clientY + window.height) {
            out = WindowInfo{id, window.windowClass, window.title, window.clientX, window.clientY};
            return Status::Ok;
        }
    return Status::Failed;
}

Status FakePlatform::startInputRecording(InputEventHandler handler) {
    record("startInputRecording");
    std::lock_guard<std::mutex> lock(mutex_);
    if (inputHandler_) return Status::Failed;
    inputHandler_ = std::move(handler);
    return Status::Ok;
}

Status FakePlatform::stopInputRecording() {
    record("stopInputRecording");
    std::lock_guard<std::mutex> lock(mutex_);
    inputHandler_ = nullptr;
    return Status::Ok;
}

bool FakePlatform::feedInput(const std::vector<InputEvent>& events) {
    InputEventHandler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = inputHandler_;
    }
    if (!handler) return false;
    for (const InputEvent& event : events)
        handler(event);
    return true;
}

namespace {
// A command that ended as soon as it started.
class EndedCommand : public RunningCommand {
public:
    explicit EndedCommand(int exitCode) : exitCode_(exitCode) {}
    bool finished(int& exitCode) override {
        exitCode = exitCode_;
        return true;
    }

private:
    int exitCode_;
};
} // namespace

std::unique_ptr<RunningCommand> FakePlatform::startCommand(const std::string& commandLine) {
    record("startCommand " + commandLine);
    return std::make_unique<EndedCommand>(commandExitCode);
}

Status FakePlatform::startShutdown(const std::string& arguments) {
    record("startShutdown " + arguments);
    return Status::Ok;
}

bool FakePlatform::pathExists(const std::string& pathPattern) {
    record("pathExists " + pathPattern);
    return existingPaths.count(pathPattern) > 0;
}

Status FakePlatform::setAutostart(bool enabled, const std::string& programPath) {
    record(std::string("setAutostart ") + (enabled ? "on " : "off ") + programPath);
    return Status::Ok;
}

Status FakePlatform::setFileAssociation(bool enabled, const std::string& programPath) {
    record(std::string("setFileAssociation ") + (enabled ? "on " : "off ") + programPath);
    return Status::Ok;
}

int FakePlatform::refreshTrayArea() {
    record("refreshTrayArea");
    return 0;
}

std::string FakePlatform::executablePath() {
    return executable;
}

std::string FakePlatform::runtimeFolder() {
    return runtimeDirectory;
}

std::string FakePlatform::dataFolder() {
    return dataDirectory;
}

bool FakePlatform::inputIsTerminal() {
    return terminalInput;
}

Status FakePlatform::setTerminalEcho(bool on) {
    record(std::string("setTerminalEcho ") + (on ? "on" : "off"));
    return terminalInput ? Status::Ok : Status::NotAvailable;
}

// Real connections: the tests that use the network run a real server on 127.0.0.1.
std::unique_ptr<TcpConnection> FakePlatform::openTcpConnection(const std::string& host, int port) {
    record("openTcpConnection " + host + " " + std::to_string(port));
    return posix::OpenTcpConnection(host, port);
}

Status FakePlatform::openExternally(const std::string& addressOrPath) {
    record("openExternally " + addressOrPath);
    return openSucceeds ? Status::Ok : Status::Failed;
}

int FakePlatform::claimWindowInstance() {
    record("claimWindowInstance");
    return earlierWindowInstance;
}

bool FakePlatform::clipboardOutlivesProgram() {
    return clipboardKept;
}

} // namespace platform::fake
