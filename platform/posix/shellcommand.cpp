#include "shellcommand.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform::posix {

namespace {

class ShellCommand : public RunningCommand {
public:
    explicit ShellCommand(pid_t pid) : pid_(pid) {}
    ~ShellCommand() override {
        if (ended_) return;
        // Left running: its end is still collected, so that it leaves no zombie behind for the program's life.
        const pid_t pid = pid_;
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }

    bool finished(int& exitCode) override {
        if (!ended_) {
            int status = 0;
            pid_t result = 0;
            while ((result = waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
            }
            if (result == 0) return false;
            ended_ = true;
            exitCode_ = result == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        exitCode = exitCode_;
        return true;
    }

private:
    pid_t pid_;
    bool ended_ = false;
    int exitCode_ = -1;
};

} // namespace

std::unique_ptr<RunningCommand> StartShellCommand(const std::string& commandLine) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The command starts with no signal blocked, and with SIGPIPE as a shell would give it: the program
    // ignores SIGPIPE for its own connections.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {"sh", "-c", commandLine.c_str(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) return nullptr;
    return std::make_unique<ShellCommand>(pid);
}

} // namespace platform::posix
