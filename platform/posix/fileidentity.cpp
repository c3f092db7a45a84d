#include "platform/fileidentity.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool replacementLosesFileIdentity(const std::string& path) {
    struct stat file {};
    if (path.empty() || ::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
    if (file.st_nlink > 1 || file.st_uid != ::geteuid()) return true;
    // A new file takes the process's group, or the folder's where the folder passes its group on.
    gid_t newGroup = ::getegid();
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat parent {};
    if (::stat(folder.c_str(), &parent) == 0 && (parent.st_mode & S_ISGID)) newGroup = parent.st_gid;
    return file.st_gid != newGroup;
}

} // namespace platform
