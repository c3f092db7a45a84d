#include "desktopopener.h"

#include <cerrno>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::x11 {

namespace {
constexpr int kOpenerNotStarted = 127; // as a shell says of a command it cannot find
}

Result openWithDesktop(const std::string& target) {
    if (target.empty()) return Result::failure();
    const char* argument = target.c_str();
    // A child starts the opener and waits a little for its answer; the opener itself is left to run on
    // (some run the application in the foreground) and is not this process's child any more.
    const pid_t middle = fork();
    if (middle < 0) return Result::failure();
    if (middle == 0) {
        const pid_t opener = fork();
        if (opener < 0) _exit(126);
        if (opener == 0) {
            execlp("xdg-open", "xdg-open", argument, static_cast<char*>(nullptr));
            _exit(kOpenerNotStarted);
        }
        for (int i = 0; i < 150; ++i) {
            int status = 0;
            if (waitpid(opener, &status, WNOHANG) == opener) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
            const timespec slice{0, 10 * 1000 * 1000};
            nanosleep(&slice, nullptr);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return Result::failure();
    if (WEXITSTATUS(status) == kOpenerNotStarted)
        return Result::unavailable("没有打开程序 xdg-open (请安装 xdg-utils)");
    return WEXITSTATUS(status) == 0 ? Result::success() : Result::failure("xdg-open 找不到能打开它的程序");
}

} // namespace platform::x11
