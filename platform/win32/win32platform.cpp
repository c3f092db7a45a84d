#include "win32platform.h"

#include "desktopopener.h"
#include "hotkeywindow.h"
#include "inputhooks.h"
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

void useStartingConsole() {
    win32::attachStartingConsole();
}

namespace win32 {

Win32Platform::Win32Platform()
    : hotkeys_(std::make_unique<HotkeyWindow>()), instance_(std::make_unique<WindowInstance>()),
      recorder_(std::make_unique<InputHooks>()) {}
Win32Platform::~Win32Platform() = default;

bool Win32Platform::hasDesktop() {
    // The interactive window station: a service's own station has no screen, keyboard or mouse.
    HWINSTA station = GetProcessWindowStation();
    if (!station) return false;
    USEROBJECTFLAGS flags{};
    if (GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) && (flags.dwFlags & WSF_VISIBLE))
        return true;
    wchar_t stationName[64] = {};
    return GetUserObjectInformationW(station, UOI_NAME, stationName, sizeof stationName, nullptr) &&
           lstrcmpiW(stationName, L"WinSta0") == 0;
}

Status Win32Platform::movePointer(int x, int y) {
    return setPointerPosition(x, y);
}

Status Win32Platform::pointerPosition(int& x, int& y) {
    return readPointerPosition(x, y);
}

Status Win32Platform::mouseButton(MouseButton button, bool down) {
    return sendMouseButton(button, down);
}

Status Win32Platform::key(int virtualKey, bool down) {
    return sendKey(virtualKey, down);
}

Status Win32Platform::registerHotkey(int id, int virtualKey) {
    return hotkeys_->registerKey(id, virtualKey);
}

Status Win32Platform::unregisterHotkey(int id) {
    return hotkeys_->unregisterKey(id);
}

void Win32Platform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeys_->setHandler(std::move(handler));
}

Status Win32Platform::screenSize(int& width, int& height) {
    return primaryScreenSize(width, height);
}

Status Win32Platform::grabScreen(int x, int y, int width, int height, Image& out) {
    return grabScreenRect(x, y, width, height, out);
}

int Win32Platform::countProcessesByName(const std::string& exeName) {
    return win32::countProcessesByName(exeName);
}

int Win32Platform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    return win32::terminateProcessByName(exeName, skipSelf);
}

WindowId Win32Platform::findWindow(const std::string& classOrTitle) {
    return findWindowByClassOrTitle(classOrTitle);
}

Status Win32Platform::showWindow(WindowId window) {
    return activateWindow(window);
}

Status Win32Platform::clientOrigin(WindowId window, int& x, int& y) {
    return win32::clientOrigin(window, x, y);
}

Status Win32Platform::windowAt(int x, int y, WindowInfo& out) {
    return windowAtPoint(x, y, out);
}

Status Win32Platform::startInputRecording(InputEventHandler handler) {
    return recorder_->start(std::move(handler));
}

Status Win32Platform::stopInputRecording() {
    return recorder_->stop();
}

std::unique_ptr<RunningCommand> Win32Platform::startCommand(const std::string& commandLine) {
    return startCommandLine(commandLine);
}

Status Win32Platform::startShutdown(const std::string& arguments) {
    return startShutdownProgram(arguments) ? Status::Ok : Status::Failed;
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

Status Win32Platform::setTerminalEcho(bool on) {
    return setConsoleEcho(on);
}

Status Win32Platform::openExternally(const std::string& addressOrPath) {
    return openWithShell(addressOrPath) ? Status::Ok : Status::Failed;
}

std::unique_ptr<TcpConnection> Win32Platform::openTcpConnection(const std::string& host, int port) {
    return OpenTcpConnection(host, port);
}

int Win32Platform::claimWindowInstance() {
    return instance_->claim();
}

bool Win32Platform::clipboardOutlivesProgram() {
    // The system keeps clipboard data once it is rendered, and Qt renders it when the program ends.
    return true;
}

Status Win32Platform::setAutostart(bool enabled, const std::string& programPath) {
    return setRunValue(enabled, programPath) ? Status::Ok : Status::Failed;
}

Status Win32Platform::setFileAssociation(bool enabled, const std::string& programPath) {
    return setRvxFileType(enabled, programPath) ? Status::Ok : Status::Failed;
}

int Win32Platform::refreshTrayArea() {
    return sweepNotificationArea();
}

} // namespace win32
} // namespace platform
