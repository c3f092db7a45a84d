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

// The folder itself, not what a symbolic link of that name points to (another user may own the link and turn it
// elsewhere later): a folder of the user's that no one else may enter.
bool isPrivateFolderOfUser(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 07777) == 0700;
}

// Makes the folder when nothing is at its name, then checks what is there.
bool havePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) chmod(path.c_str(), 0700); // whatever the umask took away
    return isPrivateFolderOfUser(path);
}

std::string sharedFallback() {
    return "/tmp/runtime-" + std::to_string(getuid());
}

// In the user's own cache folder, where no other user can put anything at its name.
std::string cacheFallback() {
    return cacheHome() + "/Rendavoxil/runtime";
}

} // namespace

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string runtimeFolder() {
    // The session's folder is the session's to keep safe. A fallback (which the program hands on to its children
    // in XDG_RUNTIME_DIR) is checked again at every use: the shared one may be gone and taken meanwhile.
    const std::string shared = sharedFallback();
    const std::string cache = cacheFallback();
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set && set != shared && set != cache) return set;
    if (havePrivateFolder(shared)) return shared;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cache).parent_path(), ignored);
    return havePrivateFolder(cache) ? cache : std::string();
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
