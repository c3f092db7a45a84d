#include "win32platform.h"

#include "desktopopener.h"
#include "hotkeywindow.h"
#include "inputhooks.h"
#include "platform/typedtext.h"
#include "processes.h"
#include "programfolders.h"
#include "registryintegration.h"
#include "screengrab.h"
#include "trayarea.h"
#include "win32commands.h"
#include "win32input.h"
#include "win32tcpconnection.h"
#include "win32windows.h"
#include "windowinstance.h"

#include "platform/startingconsole.h"

#include <windows.h>

namespace platform {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<win32::Win32Platform>();
}

std::string desktopChoiceProblem() {
    return std::string(); // Windows has one kind of desktop
}

// A free function, so the console can be attached before a Platform object exists.
void useStartingConsole() {
    win32::attachStartingConsole();
}

namespace win32 {

namespace {
// What a service says when the process has no interactive desktop (a service's window station).
const char* const kNoDesktop = "无法连接到图形桌面(交互式窗口站)";

Result resultOf(Status status) {
    return Result::of(status, kNoDesktop);
}
} // namespace

Win32Platform::Win32Platform()
    : Platform("Windows"), hotkeys_(std::make_unique<HotkeyWindow>()), instance_(std::make_unique<WindowInstance>()),
      recorder_(std::make_unique<InputHooks>()) {
    provide<Input>(*this, "win32: SendInput, SetCursorPos");
    provide<Pointer>(*this, "win32: GetCursorPos");
    provide<Hotkeys>(*this, "win32: RegisterHotKey");
    provide<ScreenGrab>(*this, "win32: BitBlt of the screen");
    provide<Windows>(*this, "win32: FindWindow, SetForegroundWindow");
    provide<Processes>(*this, "win32: Toolhelp, cmd.exe");
    provide<Clipboard>(*this, "win32: the toolkit's clipboard (Qt)");
    provide<Recording>(*this, "win32: low-level hooks");
    provide<Integration>(*this, "win32: the current user's registry");
    provide<Folders>(*this, "win32: FindFirstFile, the known folders");
    provide<Opener>(*this, "win32: ShellExecuteEx");
    provide<Connections>(*this, "win32: Windows Sockets");
    provide<Terminal>(*this, "win32: the console");
}
Win32Platform::~Win32Platform() = default;

bool Win32Platform::hasDesktop() {
    // The interactive window station: a service's own station has no screen, keyboard or mouse.
    HWINSTA station = GetProcessWindowStation();
    // The handle belongs to the process and must not be closed, so no return path below releases
    // it.
    if (!station) return false;
    USEROBJECTFLAGS flags{};
    if (GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) && (flags.dwFlags & WSF_VISIBLE))
        return true;
    // Reached when the flags cannot be read or do not show a visible station; the name then
    // decides, ignoring case. The buffer size is passed in bytes, as the call expects, and a name
    // too long for it makes the query fail, which counts as no desktop.
    wchar_t stationName[64] = {};
    return GetUserObjectInformationW(station, UOI_NAME, stationName, sizeof stationName, nullptr) &&
           lstrcmpiW(stationName, L"WinSta0") == 0;
}

Result Win32Platform::movePointer(int x, int y) {
    return resultOf(setPointerPosition(x, y));
}

Result Win32Platform::pointerPosition(int& x, int& y) {
    return resultOf(readPointerPosition(x, y));
}

Result Win32Platform::mouseButton(MouseButton button, bool down) {
    return resultOf(sendMouseButton(button, down));
}

Result Win32Platform::key(int virtualKey, bool down) {
    return resultOf(sendKey(virtualKey, down));
}

Result Win32Platform::typeText(const std::string& utf8) {
    const std::u32string characters = TypedCharacters(utf8);
    const std::string untypable = UntypableReason(characters);
    if (!untypable.empty()) return Result::failure(untypable);
    if (sendText(characters) == Status::Ok) return Result::success();
    return Result::failure("系统拒绝了输入(焦点所在的窗口权限更高时不能向它输入)");
}

Result Win32Platform::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    bool taken = false;
    const Status status = hotkeys_->registerKey(id, virtualKey, modifiers, taken);
    if (taken) return Result::failure(kHotkeyTakenReason);
    return resultOf(status);
}

Result Win32Platform::unregisterHotkey(int id) {
    return resultOf(hotkeys_->unregisterKey(id));
}

void Win32Platform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeys_->setHandler(std::move(handler));
}

Result Win32Platform::screenSize(int& width, int& height) {
    return resultOf(primaryScreenSize(width, height));
}

Result Win32Platform::grabScreen(int x, int y, int width, int height, Image& out) {
    return resultOf(grabScreenRect(x, y, width, height, out));
}

int Win32Platform::countProcessesByName(const std::string& exeName) {
    // The win32:: prefix is essential: the bare name would find this method first and call itself
    // without end. The same holds for the other forwards that share their name with a free
    // function.
    return win32::countProcessesByName(exeName);
}

int Win32Platform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    return win32::terminateProcessByName(exeName, skipSelf);
}

Result Win32Platform::findWindow(const std::string& classOrTitle, WindowId& found) {
    found = findWindowByClassOrTitle(classOrTitle);
    return Result::success();
}

Result Win32Platform::showWindow(WindowId window) {
    return resultOf(activateWindow(window));
}

Result Win32Platform::clientOrigin(WindowId window, int& x, int& y) {
    return resultOf(win32::clientOrigin(window, x, y));
}

Result Win32Platform::windowAt(int x, int y, WindowInfo& out) {
    return resultOf(windowAtPoint(x, y, out));
}

Result Win32Platform::startInputRecording(InputEventHandler handler) {
    return resultOf(recorder_->start(std::move(handler)));
}

Result Win32Platform::stopInputRecording() {
    return resultOf(recorder_->stop());
}

std::unique_ptr<RunningCommand> Win32Platform::startCommand(const std::string& commandLine) {
    return startCommandLine(commandLine);
}

Result Win32Platform::startShutdown(const std::string& arguments) {
    return startShutdownProgram(arguments) ? Result::success() : Result::failure();
}

bool Win32Platform::pathExists(const std::string& pathPattern) {
    return pathMatches(pathPattern);
}

std::string Win32Platform::executablePath() {
    return win32::executablePath();
}

std::string Win32Platform::runtimeFolder() {
    return win32::runtimeFolder();
}

std::string Win32Platform::dataFolder() {
    return win32::dataFolder();
}

bool Win32Platform::inputIsTerminal() {
    return win32::inputIsTerminal();
}

Result Win32Platform::setTerminalEcho(bool on) {
    return Result::of(setConsoleEcho(on), "标准输入不是终端");
}

Result Win32Platform::openExternally(const std::string& addressOrPath) {
    return openWithShell(addressOrPath) ? Result::success() : Result::failure();
}

std::unique_ptr<TcpConnection> Win32Platform::openTcpConnection(const std::string& host, int port) {
    return OpenTcpConnection(host, port);
}

Result Win32Platform::claimWindowInstance(bool& endedEarlier) {
    const int claimed = instance_->claim();
    endedEarlier = claimed == 1;
    return claimed < 0 ? Result::failure() : Result::success();
}

// The program uses the toolkit's clipboard on Windows (throughToolkit): these are never asked.
Result Win32Platform::setClipboardText(const std::string&) {
    return Result::failure();
}
Result Win32Platform::clipboardText(std::string& text) {
    text.clear();
    return Result::failure();
}

bool Win32Platform::clipboardOutlivesProgram() {
    // The system keeps clipboard data once it is rendered, and Qt renders it when the program ends.
    return true;
}

Result Win32Platform::setAutostart(bool enabled, const std::string& programPath) {
    return setRunValue(enabled, programPath) ? Result::success() : Result::failure();
}

Result Win32Platform::setFileAssociation(bool enabled, const std::string& programPath) {
    return setRvxFileType(enabled, programPath) ? Result::success() : Result::failure();
}

int Win32Platform::refreshTrayArea() {
    // Returns the number of messages delivered, not of icons removed.
    return sweepNotificationArea();
}

} // namespace win32
} // namespace platform
