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

FakePlatform::FakePlatform() : Platform("fake") {
    provideEvery(*this, "recording fake");
}

// Takes the mutex itself, and std::mutex is not recursive, so a method that also needs the lock
// must call this before taking it.
void FakePlatform::record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
}

// Returns a copy made under the lock, so a test can walk the lines while other threads go on
// recording.
std::vector<std::string> FakePlatform::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void FakePlatform::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

Result FakePlatform::movePointer(int x, int y) {
    record("movePointer " + std::to_string(x) + " " + std::to_string(y));
    pointerX = x;
    pointerY = y;
    return Result::success();
}

Result FakePlatform::pointerPosition(int& x, int& y) {
    record("pointerPosition");
    x = pointerX;
    y = pointerY;
    return Result::success();
}

Result FakePlatform::mouseButton(MouseButton button, bool down) {
    record(std::string("mouseButton ") + buttonName(button) + (down ? " down" : " up"));
    return Result::success();
}

Result FakePlatform::key(int virtualKey, bool down) {
    record("key " + std::to_string(virtualKey) + (down ? " down" : " up"));
    return Result::success();
}

Result FakePlatform::typeText(const std::string& utf8) {
    record("typeText " + utf8);
    return typeTextFailure.empty() ? Result::success() : Result::failure(typeTextFailure);
}

// Recorded as "registerHotkey ID KEY", with " +MODIFIERS" (the flags in decimal) when they are not Ctrl alone.
Result FakePlatform::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    record("registerHotkey " + std::to_string(id) + " " + std::to_string(virtualKey) +
           (modifiers == kHotkeyCtrl ? std::string() : " +" + std::to_string(modifiers)));
    if (takenHotkeys.count({virtualKey, modifiers})) return Result::failure(kHotkeyTakenReason);
    return Result::success();
}

Result FakePlatform::unregisterHotkey(int id) {
    record("unregisterHotkey " + std::to_string(id));
    return Result::success();
}

void FakePlatform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeyHandler_ = std::move(handler);
}

// The id is not compared with the registered ones: whatever handler is set receives it, and
// without a handler nothing happens.
void FakePlatform::pressHotkey(int id) {
    if (hotkeyHandler_) hotkeyHandler_(id);
}

Result FakePlatform::screenSize(int& width, int& height) {
    record("screenSize");
    width = screenWidth;
    height = screenHeight;
    return Result::success();
}

Result FakePlatform::grabScreen(int x, int y, int width, int height, Image& out) {
    record("grabScreen " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
           std::to_string(height));
    out = Image{};
    if (width <= 0 || height <= 0) return Result::success();
    if (static_cast<long long>(width) * height > maxGrabPixels) return Result::failure();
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
    return Result::success();
}

int FakePlatform::countProcessesByName(const std::string& exeName) {
    record("countProcessesByName " + exeName);
    return static_cast<int>(std::count(processes.begin(), processes.end(), exeName));
}

// Removes one entry per call: from a, b, a the name a leaves b, a and returns 1. skipSelf shows
// only in the recorded line.
int FakePlatform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    record("terminateProcessByName " + exeName + (skipSelf ? " skipSelf" : ""));
    const auto it = std::find(processes.begin(), processes.end(), exeName);
    if (it == processes.end()) return 0;
    processes.erase(it);
    return 1;
}

Result FakePlatform::findWindow(const std::string& classOrTitle, WindowId& found) {
    record("findWindow " + classOrTitle);
    found = 0;
    for (const auto& [id, window] : windows)
        if (window.windowClass == classOrTitle) {
            found = id;
            return Result::success();
        }
    for (const auto& [id, window] : windows)
        if (window.title == classOrTitle) {
            found = id;
            return Result::success();
        }
    return Result::success();
}

Result FakePlatform::showWindow(WindowId window) {
    record("showWindow " + std::to_string(window));
    return windows.count(window) ? Result::success() : Result::failure();
}

Result FakePlatform::clientOrigin(WindowId window, int& x, int& y) {
    record("clientOrigin " + std::to_string(window));
    const auto it = windows.find(window);
    if (it == windows.end()) return Result::failure();
    x = it->second.clientX;
    y = it->second.clientY;
    return Result::success();
}

Result FakePlatform::windowAt(int x, int y, WindowInfo& out) {
    record("windowAt " + std::to_string(x) + " " + std::to_string(y));
    out = WindowInfo();
    for (const auto& [id, window] : windows)
        if (x >= window.clientX && x < window.clientX + window.width && y >= window.clientY &&
            y < window.clientY + window.height) {
            out = WindowInfo{id, window.windowClass, window.title, window.clientX, window.clientY};
            return Result::success();
        }
    return Result::failure();
}

Result FakePlatform::startInputRecording(InputEventHandler handler) {
    record("startInputRecording");
    std::lock_guard<std::mutex> lock(mutex_);
    if (inputHandler_) return Result::failure();
    inputHandler_ = std::move(handler);
    return Result::success();
}

Result FakePlatform::stopInputRecording() {
    record("stopInputRecording");
    std::lock_guard<std::mutex> lock(mutex_);
    inputHandler_ = nullptr;
    return Result::success();
}

bool FakePlatform::feedInput(const std::vector<InputEvent>& events) {
    InputEventHandler handler;
    {
        // The handler is copied under the lock and run without it, so it may call back into the
        // platform, even to stop the recording, without deadlock. The remaining events of the
        // batch still reach the copy after such a stop.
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

Result FakePlatform::startShutdown(const std::string& arguments) {
    record("startShutdown " + arguments);
    return Result::success();
}

// The pattern is looked up as a literal string; wildcards in it are not expanded.
bool FakePlatform::pathExists(const std::string& pathPattern) {
    record("pathExists " + pathPattern);
    return existingPaths.count(pathPattern) > 0;
}

Result FakePlatform::setAutostart(bool enabled, const std::string& programPath) {
    record(std::string("setAutostart ") + (enabled ? "on " : "off ") + programPath);
    return Result::success();
}

Result FakePlatform::setFileAssociation(bool enabled, const std::string& programPath) {
    record(std::string("setFileAssociation ") + (enabled ? "on " : "off ") + programPath);
    return Result::success();
}

int FakePlatform::refreshTrayArea() {
    record("refreshTrayArea");
    return 0;
}

// This and the two folder queries below leave no line in the call list.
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

Result FakePlatform::setTerminalEcho(bool on) {
    record(std::string("setTerminalEcho ") + (on ? "on" : "off"));
    return terminalInput ? Result::success() : Result::unavailable("标准输入不是终端");
}

// Real connections: the tests that use the network run a real server on 127.0.0.1.
std::unique_ptr<TcpConnection> FakePlatform::openTcpConnection(const std::string& host, int port) {
    // Written before connecting, so the attempt is listed whatever its outcome.
    record("openTcpConnection " + host + " " + std::to_string(port));
    return posix::OpenTcpConnection(host, port);
}

Result FakePlatform::openExternally(const std::string& addressOrPath) {
    record("openExternally " + addressOrPath);
    return Result::of(openAnswer, "此桌面没有打开程序");
}

Result FakePlatform::claimWindowInstance(bool& endedEarlier) {
    record("claimWindowInstance");
    endedEarlier = earlierWindowInstance == 1;
    return earlierWindowInstance < 0 ? Result::failure() : Result::success();
}

Result FakePlatform::setClipboardText(const std::string& text) {
    record("setClipboardText " + text);
    std::lock_guard<std::mutex> lock(mutex_);
    clipboardContent = text;
    return Result::success();
}

Result FakePlatform::clipboardText(std::string& text) {
    record("clipboardText");
    std::lock_guard<std::mutex> lock(mutex_);
    text = clipboardContent;
    return Result::success();
}

bool FakePlatform::ownsClipboard() {
    return !clipboardContent.empty();
}

bool FakePlatform::clipboardOutlivesProgram() {
    return clipboardKept;
}

} // namespace platform::fake
