/*
 * Makes sure KWin can match the running program to a desktop entry that asks for its restricted
 * interfaces. EnsurePermissionEntry resolves the executable's path, then looks for an installed
 * entry that starts the same file and holds the permission keys. Without one it compares the
 * user's own entry, whose file name comes from a hash of the path, with the text it should have,
 * and writes it only when they differ.
 */
#include "kwinpermission.h"

#include "platform/x11/xdgintegration.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::wayland::kde {

namespace {

const char* const kInstalledEntryName = "rendavoxil.desktop";

// Gives an empty string when the path does not exist or cannot be resolved, since realpath follows
// links on the real file system.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program an entry starts, as KWin reads it: the first word of Exec, which double quotes may hold together.
std::string execProgram(const std::string& entry) {
    // The first Exec line decides, so those of later groups, such as actions, are never reached.
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, 5, "Exec=") != 0) continue;
        const std::string value = line.substr(5);
        if (!value.empty() && value[0] == '"') {
            const std::size_t end = value.find('"', 1);
            return end == std::string::npos ? std::string() : value.substr(1, end - 1);
        }
        // Without a space find gives npos, and substr then returns the whole value.
        return value.substr(0, value.find(' '));
    }
    return std::string();
}

// The keys must appear as one unbroken piece of text, the same piece PermissionEntryText puts at
// the end.
bool asksForInterfaces(const std::string& entry) {
    return entry.find(x11::kKWinPermissionKeys) != std::string::npos;
}

} // namespace

std::string PermissionEntryText(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Rendavoxil\n"
           "Exec=" +
           x11::desktopExecQuoted(executable) +
           "\n"
           "Icon=rendavoxil\n"
           "NoDisplay=true\n"
           "Terminal=false\n" +
           x11::kKWinPermissionKeys;
}

std::string PermissionEntryPath(const std::string& executable) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a: the same path always gives the same file
    for (unsigned char c : executable) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "rendavoxil-kwin-%016llx.desktop", static_cast<unsigned long long>(hash));
    return x11::dataHome() + "/applications/" + name;
}

PermissionEntry EnsurePermissionEntry(const std::string& executable, const std::string& dataDirs) {
    const std::string program = resolved(executable);
    // An empty program has to stop here, or it would equal the empty result of an installed entry
    // whose Exec does not resolve.
    if (program.empty() || !x11::desktopEntryCanHold(program)) return PermissionEntry::Failed;
    std::istringstream dirs(dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : dataDirs);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const std::string entry = fileText(dir + "/applications/" + kInstalledEntryName);
        if (asksForInterfaces(entry) && resolved(execProgram(entry)) == program) return PermissionEntry::Present;
    }
    const std::string path = PermissionEntryPath(program);
    const std::string text = PermissionEntryText(program);
    // A missing file reads as empty text and so counts as different; an entry left with other
    // contents is replaced whole.
    if (fileText(path) == text) return PermissionEntry::Present;
    return x11::writeWhole(path, text) ? PermissionEntry::Written : PermissionEntry::Failed;
}

} // namespace platform::wayland::kde
