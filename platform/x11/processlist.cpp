#include "processlist.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <unistd.h>

namespace platform::x11 {

namespace {

constexpr size_t kCommBytes = 15;

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool isZombie(const std::string& procDir) {
    // The state follows the closing parenthesis of the command name, which may itself hold ")".
    const std::string stat = readFirstLine(procDir + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string executableBaseName(const std::string& procDir) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink((procDir + "/exe").c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real user id of the process (who started it); false when its status cannot be read.
bool realUserIn(const std::string& procDir, uid_t& user) {
    std::ifstream in(procDir + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 4, "Uid:") != 0) continue;
        std::istringstream ids(line.substr(4));
        unsigned long real = 0;
        if (!(ids >> real)) return false;
        user = static_cast<uid_t>(real);
        return true;
    }
    return false;
}

} // namespace

std::string executableNameOf(pid_t pid) {
    return executableBaseName("/proc/" + std::to_string(pid));
}

bool realUserOf(pid_t pid, uid_t& user) {
    return realUserIn("/proc/" + std::to_string(pid), user);
}

std::vector<pid_t> processesNamed(const std::string& exeName) {
    std::vector<pid_t> found;
    if (exeName.empty()) return found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const std::string dir = "/proc/" + name;
        // The kernel cuts comm to 15 bytes: it names the process exactly only when it is shorter than that;
        // a name of 15 bytes or more could be the start of a longer one, so exe decides.
        const bool commIsWhole = exeName.size() < kCommBytes;
        if (!(commIsWhole && readFirstLine(dir + "/comm") == exeName) && executableBaseName(dir) != exeName) continue;
        if (isZombie(dir)) continue;
        found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    closedir(proc);
    std::sort(found.begin(), found.end());
    return found;
}

int countProcessesByName(const std::string& exeName) {
    return static_cast<int>(processesNamed(exeName).size());
}

int terminateProcessByName(const std::string& exeName, bool skipSelf) {
    const pid_t self = getpid();
    const uid_t ownUser = getuid();
    for (pid_t pid : processesNamed(exeName)) {
        if (skipSelf && pid == self) continue;
        // Only the user's own: another user's process of the same name neither shields them nor is ended, even
        // by a user who may end it.
        uid_t user = 0;
        if (!realUserOf(pid, user) || user != ownUser) continue;
        if (::kill(pid, SIGKILL) == 0) return 1;
        // Refused, or ended meanwhile: the next one.
    }
    return 0;
}

} // namespace platform::x11
