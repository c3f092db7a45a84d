#include "posixservices.h"

#include "platform/posix/posixtcpconnection.h"
#include "platform/posix/shellcommand.h"
#include "platform/x11/desktopopener.h"
#include "platform/x11/instancelock.h"
#include "platform/x11/processlist.h"
#include "platform/x11/userfolders.h"
#include "platform/x11/xdgintegration.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <glob.h>
#include <sys/wait.h>

namespace platform::posix {

PosixServices::PosixServices() : instanceLock_(std::make_unique<x11::InstanceLock>()) {}
PosixServices::~PosixServices() = default;

int PosixServices::countProcessesByName(const std::string& exeName) {
    return x11::countProcessesByName(exeName);
}
int PosixServices::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    return x11::terminateProcessByName(exeName, skipSelf);
}

std::unique_ptr<RunningCommand> PosixServices::startCommand(const std::string& commandLine) {
    return StartShellCommand(commandLine);
}

Result PosixServices::startShutdown(const std::string& arguments) {
    // The system's shutdown program with the script's arguments, split like a command line but never
    // given to a shell; the script does not wait for it.
    const QStringList list = QProcess::splitCommand(QString::fromStdString(arguments));
    return QProcess::startDetached(QStringLiteral("shutdown"), list) ? Result::success() : Result::failure();
}

bool PosixServices::pathExists(const std::string& pathPattern) {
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

std::string PosixServices::executablePath() {
    return x11::executablePath();
}

std::string PosixServices::runtimeFolder() {
    return x11::runtimeFolder();
}

std::string PosixServices::dataFolder() {
    return x11::dataFolder();
}

bool PosixServices::inputIsTerminal() {
    return x11::inputIsTerminal();
}

Result PosixServices::setTerminalEcho(bool on) {
    return x11::setTerminalEcho(on) ? Result::success() : Result::unavailable("标准输入不是终端");
}

std::unique_ptr<TcpConnection> PosixServices::openTcpConnection(const std::string& host, int port) {
    return OpenTcpConnection(host, port);
}

Result PosixServices::openExternally(const std::string& addressOrPath) {
    return x11::openWithDesktop(addressOrPath);
}

Result PosixServices::claimWindowInstance(bool& endedEarlier) {
    const int claimed = instanceLock_->claim(x11::runtimeFolder());
    endedEarlier = claimed == 1;
    return claimed < 0 ? Result::failure() : Result::success();
}

namespace {
// Both options write the program path into a desktop entry: a path that no entry can hold is refused.
const char* const kPathNoEntryCanHold = "程序所在的路径含有桌面启动项无法写下的控制字符，"
                                        "请把程序放到路径中没有这类字符的文件夹里再试";
} // namespace

Result PosixServices::setAutostart(bool enabled, const std::string& programPath) {
    if (enabled && !x11::desktopEntryCanHold(programPath)) return Result::unavailable(kPathNoEntryCanHold);
    return x11::setAutostartEntry(enabled, programPath) ? Result::success() : Result::failure();
}

Result PosixServices::setFileAssociation(bool enabled, const std::string& programPath) {
    if (enabled && !x11::desktopEntryCanHold(programPath)) return Result::unavailable(kPathNoEntryCanHold);
    return x11::setRvxAssociation(enabled, programPath) ? Result::success() : Result::failure();
}

int PosixServices::refreshTrayArea() {
    // Tray hosts on freedesktop desktops drop the icon of a terminated client themselves.
    return 0;
}

PosixDesktop::PosixDesktop(std::string desktopName) : Platform(std::move(desktopName)) {
    provide<Processes>(posix_, "posix: /proc, /bin/sh");
    provide<Folders>(posix_, "posix: XDG base folders");
    provide<Terminal>(posix_, "posix: termios");
    provide<Connections>(posix_, "posix: sockets");
    provide<Integration>(posix_, "xdg: autostart and desktop entries");
    provide<Opener>(posix_, "xdg: xdg-open");
}

} // namespace platform::posix
