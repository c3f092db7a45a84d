#include "officeprocess.h"

#include <QByteArray>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Between fork and exec only async-signal-safe calls are allowed: everything is prepared before the fork.
[[noreturn]] void becomeOffice(pid_t parent, const char* program, char* const* argv, int maxDescriptor) {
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
    execv(program, argv);
    _exit(127);
}

} // namespace

OfficeProcess::~OfficeProcess() {
    kill();
}

bool OfficeProcess::start(const QString& program, const QStringList& arguments) {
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
    rlimit limit{};
    const int maxDescriptor =
        getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? static_cast<int>(limit.rlim_cur) : 65536;
    if (access(programBytes.constData(), X_OK) != 0) return false;

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) becomeOffice(parent, programBytes.constData(), argv.data(), maxDescriptor);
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
