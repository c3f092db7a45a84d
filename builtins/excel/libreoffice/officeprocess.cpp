#include "officeprocess.h"

#include <QByteArray>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Between fork and exec only async-signal-safe calls are allowed: everything is prepared before the fork.
[[noreturn]] void becomeOffice(pid_t parent, const char* program, char* const* argv, char* const* envp,
                               int maxDescriptor) {
    // The parent thread's end (or the whole program's) kills the office; a parent already gone counts too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    setpgid(0, 0); // a group of its own: the office's helpers end with it, a terminal's Ctrl+C reaches us only
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
        for (int fd = 3; fd < maxDescriptor; ++fd)
            close(fd);
    execve(program, argv, envp);
    _exit(127);
}

} // namespace

OfficeProcess::~OfficeProcess() {
    kill();
}

bool OfficeProcess::start(const QString& program, const QStringList& arguments, const QStringList& environment) {
    kill();
    const QByteArray programBytes = program.toLocal8Bit();
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(programBytes);
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    // The environment, made before the fork: the child may only call what is safe between fork and exec.
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : environment)
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) {
        const char* equals = std::strchr(*variable, '=');
        const size_t nameLength = equals ? static_cast<size_t>(equals - *variable) + 1 : std::strlen(*variable);
        const bool replaced = std::any_of(environmentBytes.begin(), environmentBytes.end(), [&](const QByteArray& e) {
            return e.size() >= static_cast<int>(nameLength) && std::strncmp(e.constData(), *variable, nameLength) == 0;
        });
        if (!replaced) envp.push_back(*variable);
    }
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);
    rlimit limit{};
    const int maxDescriptor =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? static_cast<int>(limit.rlim_cur) : 65536;
    if (access(programBytes.constData(), X_OK) != 0) return false;

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) becomeOffice(parent, programBytes.constData(), argv.data(), envp.data(), maxDescriptor);
    setpgid(child, child); // also from this side, so that a kill of the group cannot come too early
    pid_ = child;
    collected_ = false;
    exitCode_ = -1;
    return true;
}

bool OfficeProcess::running() {
    if (pid_ <= 0 || collected_) return false;
    int status = 0;
    const pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == 0) return true;
    collected_ = true;
    exitCode_ = result == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void OfficeProcess::kill() {
    if (pid_ <= 0) return;
    // Only a process not yet collected: a collected one's number may already belong to another.
    if (!collected_) {
        ::kill(-pid_, SIGKILL); // the group: the office and anything it started
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        collected_ = true;
    }
    pid_ = -1;
}
