#include "instancelock.h"

#include "processlist.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace platform::x11 {

namespace {

constexpr const char* kLockName = "/rendavoxil-window.lock";

pid_t holderOf(int fd) {
    char buffer[32] = {};
    const ssize_t n = pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return 0;
    const long pid = std::strtol(buffer, nullptr, 10);
    return pid > 1 && pid != getpid() ? static_cast<pid_t>(pid) : 0;
}

// The holder must be this program, started by this user: a number left in the file could name any process. The
// program is known by its name, so that another copy of it (an installed one and a build, or one replaced by an
// update since it started) is the instance to end as well.
bool isThisProgramOfUser(pid_t pid) {
    const std::string name = executableNameOf(getpid());
    uid_t user = 0;
    return !name.empty() && executableNameOf(pid) == name && realUserOf(pid, user) && user == getuid();
}

} // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) close(fd_); // the lock goes with the descriptor
}

int InstanceLock::claim(const std::string& folder) {
    if (folder.empty()) return -1;
    // Close-on-exec: a command started by a script must not carry the window's lock on.
    const int fd = open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    int ended = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const pid_t holder = holderOf(fd);
        if (holder && isThisProgramOfUser(holder)) {
            kill(holder, SIGKILL);
            ended = 1;
        }
        // The holder's lock goes when it has died; an instance that cannot be ended keeps it.
        bool locked = false;
        for (int i = 0; i < 500 && !locked; ++i) {
            locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!locked) {
            close(fd);
            return -1;
        }
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        close(fd);
        return -1;
    }
    fd_ = fd;
    return ended;
}

} // namespace platform::x11
