/*
 * Finds the program's paths and controls the terminal on standard input through direct system
 * calls. The functions keep no state and look things up afresh on each call. Failure comes back as
 * an empty string or false, except from dataFolder, which returns its path even if the folder
 * could not be made.
 */
#include "userfolders.h"

#include "xdgintegration.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform::x11 {

namespace {

bool isPrivateFolderOfUser(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string runtimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set) return set;
    const std::string fallback = "/tmp/runtime-" + std::to_string(getuid());
    // The result is ignored because mkdir also fails when the folder exists; the check below
    // decides. It refuses mode 0750, for example, since 0750 & 077 is 050.
    mkdir(fallback.c_str(), 0700);
    return isPrivateFolderOfUser(fallback) ? fallback : std::string();
}

std::string dataFolder() {
    const std::string folder = dataHome() + "/Rendavoxil";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool inputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool setTerminalEcho(bool on) {
    termios mode{};
    if (!inputIsTerminal() || tcgetattr(STDIN_FILENO, &mode) != 0) return false;
    if (on)
        mode.c_lflag |= static_cast<tcflag_t>(ECHO);
    else
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The mode belongs to the terminal, so echo turned off here stays off until it is turned on
    // again.
    return tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0;
}

} // namespace platform::x11
