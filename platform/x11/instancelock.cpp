#include "instancelock.h"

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

// The holder's executable must be this one: a number left in the file could name any process.
bool isSameProgram(pid_t pid) {
    char self[4096] = {}, other[4096] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    return readlink("/proc/self/exe", self, sizeof self - 1) > 0 &&
           readlink(link.c_str(), other, sizeof other - 1) > 0 && std::string(self) == std::string(other);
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
        if (holder && isSameProgram(holder)) {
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
