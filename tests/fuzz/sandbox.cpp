/*
 * Judges calls that change files by where their target really lies, and makes links, new programs
 * and name lookups fail. EnterSandbox must run first: it records the fuzzer's output folders,
 * makes the temporary folder, stores its canonical path in root and then sets active. From then on
 * a replacement asks inside(), which turns the path into an absolute, link-free one and compares
 * it with root and outputs; an accepted call goes on through real(). ClearSandbox empties the
 * folder between inputs, and a handler at exit clears active and removes it.
 */
#include "sandbox.h"

// The C library's functions that change files are replaced here for the whole process (the program's own
// code, Qt and the C++ library call them through the dynamic linker, which finds these first). Each checks
// the path it is given and refuses with EACCES what lies outside the sandbox; the rest goes to the C library.
// Links are refused everywhere: one made inside could point outside.

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// While false, inside() accepts every path, and link and connect pass their calls on. symlink,
// symlinkat, execve, fork and getaddrinfo do not look at it and fail at all times.
std::atomic<bool> active{false};
// Canonical, without a trailing slash; never destroyed, as calls at the process's exit still ask.
std::string& root = *new std::string;

// RTLD_NEXT searches the objects after this one; calling the function by its plain name would
// reach the replacement again and recurse without end. The cast is unchecked, so F must match the
// C function's signature exactly.
template <class F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Gives the folder that a relative path starts from: the current one for AT_FDCWD, otherwise the
// target of the descriptor's link in /proc. Empty on failure.
std::string directoryOf(int dirfd) {
    if (dirfd == AT_FDCWD) {
        char buffer[PATH_MAX];
        return getcwd(buffer, sizeof buffer) ? buffer : "";
    }
    char link[64], buffer[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, buffer, sizeof buffer - 1);
    // readlink writes no terminating zero, so the string is built from the returned count.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// The path with every existing part's links resolved; the parts that do not exist yet are appended as written.
std::string resolved(const std::string& path) {
    // realpath fails when the last part is missing, as for a file about to be created, so parts
    // move from head to tail until head exists. With only /tmp/s existing, "/tmp/s/a/b" becomes
    // "/tmp/s/a" and "/b", then "/tmp/s" and "/a/b", and the two are joined again.
    std::string head = path, tail;
    for (;;) {
        char buffer[PATH_MAX];
        if (realpath(head.c_str(), buffer)) return std::string(buffer) + tail;
        const size_t slash = head.find_last_of('/');
        // Nothing is left to cut off; inside() takes the empty result as a refusal.
        if (slash == std::string::npos || head.empty() || head == "/") return "";
        tail = head.substr(slash) + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

// The fuzzer's own output folders, from its command line: the corpus it adds new inputs to (the first folder
// named) and the folder of its artifacts. What is written there is the fuzzer's, not a script's.
std::vector<std::string>& outputs = *new std::vector<std::string>;

void noteFuzzerOutputs() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    bool first = true, corpusSeen = false;
    // Stored in canonical form, because inside() compares them with resolved paths. A folder that
    // cannot be resolved is left out.
    const auto add = [](const std::string& folder) {
        char buffer[PATH_MAX];
        if (realpath(folder.empty() ? "." : folder.c_str(), buffer)) outputs.push_back(buffer);
    };
    // The kernel separates the arguments with zero bytes.
    while (std::getline(file, argument, '\0')) {
        // The first argument is the program's own name.
        if (first) {
            first = false;
            continue;
        }
        const std::string artifacts = "-artifact_prefix=";
        if (argument.compare(0, artifacts.size(), artifacts) == 0) {
            const std::string prefix = argument.substr(artifacts.size());
            const size_t slash = prefix.find_last_of('/');
            // The prefix may end in the start of a file name: "out/crash-" gives "out/", and
            // "crash-" gives the current folder. Keeping the slash makes "/crash-" give "/" and
            // not an empty string, which add would read as the current folder.
            add(slash == std::string::npos ? "." : prefix.substr(0, slash + 1));
        } else if (!argument.empty() && argument[0] != '-' && !corpusSeen && std::filesystem::is_directory(argument)) {
            add(argument);
            corpusSeen = true;
        }
    }
}

// The slash added to folder keeps neighbours apart: for "/tmp/a", the path "/tmp/a/b" matches but
// "/tmp/ab" does not. The folder itself matches only with mayBeFolder.
bool under(const std::string& where, const std::string& folder, bool mayBeFolder) {
    return (mayBeFolder && where == folder) || where.compare(0, folder.size() + 1, folder + "/") == 0;
}

// Whether path names the sandbox or something in it; the sandbox itself only when mayBeRoot.
bool inside(int dirfd, const char* path, bool mayBeRoot = true) {
    if (!active) return true;
    if (!path || !*path) return false;
    // As in the C library's *at functions, dirfd counts only for a relative path.
    std::string full = path[0] == '/' ? std::string(path) : directoryOf(dirfd) + "/" + path;
    const std::string normal = std::filesystem::path(full).lexically_normal().string();
    const std::string where = resolved(normal);
    if (where.empty() || where.find("/../") != std::string::npos) return false;
    if (under(where, root, mayBeRoot)) return true;
    // An output folder's contents may change, but never the folder itself, whatever mayBeRoot
    // says.
    for (const std::string& output : outputs)
        if (under(where, output, false)) return true;
    return false;
}

int refuse() {
    errno = EACCES;
    return -1;
}

// O_TMPFILE shares bits with O_DIRECTORY, so all of its bits are compared; testing for any of them
// would take opening a folder for reading as a write.
bool writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The plus sign catches "r+", which also opens for writing.
bool writesMode(const char* mode) {
    return mode && std::strpbrk(mode, "wa+") != nullptr;
}

// Callers pass a mode only with these flags; reading an argument that was not passed is undefined
// behaviour.
mode_t modeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

// Opening for reading is allowed everywhere; only flags that can change something lead to the path
// check.
int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (writes(flags) && !inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

// Code built for large files calls the names ending in 64, so each needs its own replacement.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (writes(flags) && !inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (writes(flags) && !inside(dirfd, path)) return refuse();
    return real<int (*)(int, const char*, int, ...)>("openat")(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    if (writes(flags) && !inside(dirfd, path)) return refuse();
    return real<int (*)(int, const char*, int, ...)>("openat64")(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, mode_t)>("creat")(path, mode);
}

int creat64(const char* path, mode_t mode) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, mode_t)>("creat64")(path, mode);
}

FILE* fopen(const char* path, const char* mode) {
    if (writesMode(mode) && !inside(AT_FDCWD, path)) {
        errno = EACCES;
        return nullptr;
    }
    return real<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    if (writesMode(mode) && !inside(AT_FDCWD, path)) {
        errno = EACCES;
        return nullptr;
    }
    return real<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}

// The sandbox itself is accepted here, so making it again gets the C library's EEXIST and not a
// refusal.
int mkdir(const char* path, mode_t mode) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    if (!inside(dirfd, path)) return refuse();
    return real<int (*)(int, const char*, mode_t)>("mkdirat")(dirfd, path, mode);
}

// The sandbox itself must stay, as it is the current folder and is used again for the next input.
int rmdir(const char* path) {
    if (!inside(AT_FDCWD, path, false)) return refuse();
    return real<int (*)(const char*)>("rmdir")(path);
}

int unlink(const char* path) {
    if (!inside(AT_FDCWD, path, false)) return refuse();
    return real<int (*)(const char*)>("unlink")(path);
}

// With AT_REMOVEDIR this removes folders too, so the rule is that of rmdir.
int unlinkat(int dirfd, const char* path, int flags) {
    if (!inside(dirfd, path, false)) return refuse();
    return real<int (*)(int, const char*, int)>("unlinkat")(dirfd, path, flags);
}

int remove(const char* path) {
    if (!inside(AT_FDCWD, path, false)) return refuse();
    return real<int (*)(const char*)>("remove")(path);
}

// Both ends are checked, because a move changes the folder it leaves as well as the one it enters.
int rename(const char* from, const char* to) {
    if (!inside(AT_FDCWD, from, false) || !inside(AT_FDCWD, to, false)) return refuse();
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    if (!inside(fromfd, from, false) || !inside(tofd, to, false)) return refuse();
    return real<int (*)(int, const char*, int, const char*)>("renameat")(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    if (!inside(fromfd, from, false) || !inside(tofd, to, false)) return refuse();
    return real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromfd, from, tofd, to, flags);
}

int link(const char* from, const char* to) {
    return active ? refuse() : real<int (*)(const char*, const char*)>("link")(from, to);
}

// A temporary file made with O_TMPFILE gets its name with linkat from its descriptor: allowed inside.
int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
    // The two ways to name an open descriptor: an empty path with AT_EMPTY_PATH, or its entry
    // under /proc/self/fd/, a prefix of 14 characters.
    const bool fromDescriptor = (flags & AT_EMPTY_PATH) && !*from;
    const bool fromProcFd = std::strncmp(from, "/proc/self/fd/", 14) == 0;
    if (!(fromDescriptor || fromProcFd) || !inside(tofd, to)) return refuse();
    return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromfd, from, tofd, to, flags);
}

int symlink(const char*, const char*) {
    return refuse();
}

int symlinkat(const char*, int, const char*) {
    return refuse();
}

int truncate(const char* path, off_t length) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, off_t)>("truncate")(path, length);
}

int truncate64(const char* path, off64_t length) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, off64_t)>("truncate64")(path, length);
}

int chmod(const char* path, mode_t mode) {
    if (!inside(AT_FDCWD, path)) return refuse();
    return real<int (*)(const char*, mode_t)>("chmod")(path, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags) {
    if (!inside(dirfd, path)) return refuse();
    return real<int (*)(int, const char*, mode_t, int)>("fchmodat")(dirfd, path, mode, flags);
}

// A null path (futimens) changes the times of an open descriptor.
int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
    const char* const name = path;
    if (name != nullptr && !inside(dirfd, name)) return refuse();
    return real<int (*)(int, const char*, const struct timespec*, int)>("utimensat")(dirfd, path, times, flags);
}

int execve(const char*, char* const[], char* const[]) {
    return refuse();
}

// EAGAIN is the error for having no room for another process, which callers of fork have to
// expect.
pid_t fork() {
    errno = EAGAIN;
    return -1;
}

// Local (AF_UNIX) sockets still connect; other families look as if no server were listening.
int connect(int fd, const struct sockaddr* address, socklen_t length) {
    if (active && address && address->sa_family != AF_UNIX) {
        errno = ECONNREFUSED;
        return -1;
    }
    return real<int (*)(int, const struct sockaddr*, socklen_t)>("connect")(fd, address, length);
}

int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo** result) {
    if (result) *result = nullptr;
    return EAI_NONAME;
}

} // extern "C"

namespace fuzz {

std::string EnterSandbox() {
    // In memory where there is such a file system: removing files on a disk can wait for the device.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/rvx-fuzz-XXXXXX" : "/tmp/rvx-fuzz-XXXXXX";
    noteFuzzerOutputs(); // before the folder changes: relative paths are the fuzzer's
    const char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    char buffer[PATH_MAX];
    // root must be canonical, since resolved() returns paths with their links followed.
    if (!realpath(made, buffer) || chdir(buffer) != 0) std::abort();
    root = buffer;
    // Set only once root is filled: with an empty root, under() would match every absolute path.
    active = true;
    // active is cleared first because the replacements refuse to remove the sandbox itself.
    std::atexit([] {
        active = false;
        std::error_code error;
        std::filesystem::remove_all(root, error);
    });
    return root;
}

// Errors are ignored, so what cannot be removed stays for the next input.
void ClearSandbox(const std::string& keep) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        // is_directory follows links, so the link test keeps a link named like keep from having
        // its target emptied; the link itself is removed below.
        if (entry.path().filename() == keep && entry.is_directory(error) && !entry.is_symlink(error)) {
            for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error))
                std::filesystem::remove_all(inner.path(), error);
            continue;
        }
        std::filesystem::remove_all(entry.path(), error);
    }
}

} // namespace fuzz
