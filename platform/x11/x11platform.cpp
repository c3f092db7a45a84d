#include "x11platform.h"

#include "platform/posix/posixtcpconnection.h"
#include "platform/posix/shellcommand.h"
#include "platform/startingconsole.h"

#include "desktopopener.h"
#include "hotkeygrabber.h"
#include "inputrecorder.h"
#include "instancelock.h"
#include "keysyms.h"
#include "processlist.h"
#include "screengrabber.h"
#include "userfolders.h"
#include "x11display.h"
#include "x11input.h"
#include "x11windows.h"
#include "xdgintegration.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<x11::X11Platform>();
}

void useStartingConsole() {} // a program started from a terminal has its streams

namespace x11 {

namespace {

Status statusOf(InputResult result) {
    switch (result) {
    case InputResult::Ok:
        return Status::Ok;
    case InputResult::NoDisplay:
        return Status::NotAvailable;
    case InputResult::NoKey:
        return Status::Failed;
    }
    return Status::Failed;
}

Status statusOf(WindowResult result) {
    switch (result) {
    case WindowResult::Ok:
        return Status::Ok;
    case WindowResult::NoDisplay:
        return Status::NotAvailable;
    case WindowResult::NoWindow:
        return Status::Failed;
    }
    return Status::Failed;
}

} // namespace

X11Platform::X11Platform()
    : connection_(std::make_unique<ScriptConnection>()), hotkeys_(std::make_unique<HotkeyGrabber>()),
      screen_(std::make_unique<ScreenGrabber>(*connection_)), instanceLock_(std::make_unique<InstanceLock>()),
      recorder_(std::make_unique<InputRecorder>()) {}
X11Platform::~X11Platform() = default;

bool X11Platform::hasDesktop() {
    return canOpenDisplay();
}

Status X11Platform::movePointer(int x, int y) {
    return statusOf(fakePointerMotion(*connection_, x, y));
}
Status X11Platform::pointerPosition(int& x, int& y) {
    return statusOf(queryPointer(*connection_, x, y));
}

Status X11Platform::mouseButton(MouseButton button, bool down) {
    const unsigned int number = button == MouseButton::Left ? 1 : button == MouseButton::Middle ? 2 : 3;
    return statusOf(fakeButton(*connection_, number, down));
}

Status X11Platform::key(int virtualKey, bool down) {
    const unsigned long keySym = KeySymForVirtualKey(virtualKey);
    if (!keySym) return Status::Failed;
    return statusOf(fakeKey(*connection_, keySym, down));
}

Status X11Platform::registerHotkey(int id, int virtualKey) {
    switch (hotkeys_->grab(id, KeySymForVirtualKey(virtualKey))) {
    case HotkeyGrabber::Result::Ok:
        return Status::Ok;
    case HotkeyGrabber::Result::NoDisplay:
        return Status::NotAvailable;
    case HotkeyGrabber::Result::NoKey:
    case HotkeyGrabber::Result::Taken:
        return Status::Failed;
    }
    return Status::Failed;
}

Status X11Platform::unregisterHotkey(int id) {
    hotkeys_->release(id);
    return Status::Ok;
}

void X11Platform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeys_->setHandler(std::move(handler));
}

Status X11Platform::screenSize(int& width, int& height) {
    return statusOf(x11::screenSize(*connection_, width, height));
}

Status X11Platform::grabScreen(int x, int y, int width, int height, Image& out) {
    out = Image{};
    switch (screen_->grab(x, y, width, height, out.pixels)) {
    case GrabResult::Ok:
        out.width = out.pixels.empty() ? 0 : width;
        out.height = out.pixels.empty() ? 0 : height;
        return Status::Ok;
    case GrabResult::NoDisplay:
        return Status::NotAvailable;
    case GrabResult::Failed:
        return Status::Failed;
    }
    return Status::Failed;
}

int X11Platform::countProcessesByName(const std::string& exeName) {
    return x11::countProcessesByName(exeName);
}
int X11Platform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    return x11::terminateProcessByName(exeName, skipSelf);
}

WindowId X11Platform::findWindow(const std::string& classOrTitle) {
    WindowResult result = WindowResult::Ok;
    return x11::findWindow(*connection_, classOrTitle, result);
}

Status X11Platform::showWindow(WindowId window) {
    return statusOf(activateWindow(*connection_, window));
}

Status X11Platform::clientOrigin(WindowId window, int& x, int& y) {
    return statusOf(x11::clientOrigin(*connection_, window, x, y));
}

Status X11Platform::windowAt(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    return statusOf(x11::windowAt(*connection_, x, y, out.id, out.windowClass, out.title, out.clientX, out.clientY));
}

Status X11Platform::startInputRecording(InputEventHandler handler) {
    return recorder_->start(std::move(handler));
}

Status X11Platform::stopInputRecording() {
    return recorder_->stop();
}

std::unique_ptr<RunningCommand> X11Platform::startCommand(const std::string& commandLine) {
    return posix::StartShellCommand(commandLine);
}

Status X11Platform::startShutdown(const std::string& arguments) {
    // The system's shutdown program with the script's arguments, split like a command line but never
    // given to a shell; the script does not wait for it.
    const QStringList list = QProcess::splitCommand(QString::fromStdString(arguments));
    return QProcess::startDetached(QStringLiteral("shutdown"), list) ? Status::Ok : Status::Failed;
}

bool X11Platform::pathExists(const std::string& pathPattern) {
    if (pathPattern.empty()) return false;
    // Like a directory search: "*" and "?" are wildcards, everything else (including "[") is literal.
    std::string pattern;
    for (char c : pathPattern) {
        if (c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
    glob_t found{};
    const int rc = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found);
    const bool exists = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    return exists;
}

std::string X11Platform::executablePath() {
    return x11::executablePath();
}

std::string X11Platform::runtimeFolder() {
    return x11::runtimeFolder();
}

std::string X11Platform::dataFolder() {
    return x11::dataFolder();
}

bool X11Platform::inputIsTerminal() {
    return x11::inputIsTerminal();
}

Status X11Platform::setTerminalEcho(bool on) {
    return x11::setTerminalEcho(on) ? Status::Ok : Status::NotAvailable;
}

std::unique_ptr<TcpConnection> X11Platform::openTcpConnection(const std::string& host, int port) {
    return posix::OpenTcpConnection(host, port);
}

Status X11Platform::openExternally(const std::string& addressOrPath) {
    return openWithDesktop(addressOrPath) ? Status::Ok : Status::Failed;
}

int X11Platform::claimWindowInstance() {
    return instanceLock_->claim(x11::runtimeFolder());
}

bool X11Platform::clipboardOutlivesProgram() {
    // X11 clipboards belong to their owner: only a clipboard manager keeps them past its end.
    return clipboardManagerRunning();
}

// Both write the program path into a desktop entry: a path that no entry can hold is refused, nothing written.
Status X11Platform::setAutostart(bool enabled, const std::string& programPath) {
    if (enabled && !desktopEntryCanHold(programPath)) return Status::NotAvailable;
    return setAutostartEntry(enabled, programPath) ? Status::Ok : Status::Failed;
}

Status X11Platform::setFileAssociation(bool enabled, const std::string& programPath) {
    if (enabled && !desktopEntryCanHold(programPath)) return Status::NotAvailable;
    return setRvxAssociation(enabled, programPath) ? Status::Ok : Status::Failed;
}

int X11Platform::refreshTrayArea() {
    // Tray hosts on X11 drop the icon of a terminated client themselves.
    return 0;
}

} // namespace x11
} // namespace platform
