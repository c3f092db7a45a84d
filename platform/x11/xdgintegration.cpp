#include "xdgintegration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform::x11 {

namespace fs = std::filesystem;

namespace {

const char* const kAutostartName = "rendavoxil.desktop";
// The entry that opens .rvx files with the program at the path the option was switched on with. It is not the
// name of an installation's menu entry, which an entry of the user's under the same name would hide.
const char* const kOpenerName = "rendavoxil-open-rvx.desktop";
const char* const kInstalledEntryName = "rendavoxil.desktop";
const char* const kMimeType = "text/x-rvx";

std::string environmentOr(const char* name, const std::string& fallbackBelowHome) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallbackBelowHome;
}

bool removeIfPresent(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    return !error;
}

// Runs a helper program without a shell and waits for it; a missing helper is not an error.
void runQuietly(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The same text as the installation's share/mime/packages/rendavoxil.xml.
std::string mimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"text/x-rvx\">\n"
           "    <comment>Rendavoxil script</comment>\n"
           "    <comment xml:lang=\"zh_CN\">澜岫桌面编程脚本</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <icon name=\"rendavoxil\"/>\n"
           "    <glob pattern=\"*.rvx\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

} // namespace

// Written next to the target and renamed over it, so that a failed write never leaves half a file.
bool writeWhole(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

std::string configHome() {
    return environmentOr("XDG_CONFIG_HOME", "/.config");
}
std::string dataHome() {
    return environmentOr("XDG_DATA_HOME", "/.local/share");
}
std::string cacheHome() {
    return environmentOr("XDG_CACHE_HOME", "/.cache");
}

bool desktopEntryCanHold(const std::string& path) {
    // A value holds no control character; tab, line feed and carriage return have escapes, the others none.
    return std::none_of(path.begin(), path.end(),
                        [](unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f; });
}

std::string desktopExecQuoted(const std::string& path) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; the value's own escaping then doubles every
    // backslash, '%' is written twice so that it is not taken for a field code, and tab, line feed and carriage
    // return are written as the value's escapes: written as they are, a line feed would end the Exec line and
    // let the rest of the path stand as a line of its own.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '\t' || c == '\n' || c == '\r') {
            quoted += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            continue;
        }
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        if (c == '\\') quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

bool setAutostartEntry(bool enabled, const std::string& programPath) {
    const fs::path entry = fs::path(configHome()) / "autostart" / kAutostartName;
    if (!enabled) return removeIfPresent(entry);
    return writeWhole(entry, "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Rendavoxil\n"
                             "Exec=" +
                                 desktopExecQuoted(programPath) +
                                 " -autorun\n"
                                 "Terminal=false\n"
                                 "X-GNOME-Autostart-enabled=true\n");
}

namespace {

// Rewrites the value of key in group of a mimeapps.list file through edit, which gets the current value (empty
// when the key is missing) and returns the new one (empty: the key goes). Every line of the key in the group
// goes; the new one takes the place of the first, or ends the group. Everything else in the file stays.
bool editMimeAppsKey(const std::string& mimeAppsPath, const std::string& group, const std::string& key,
                     const std::function<std::string(const std::string&)>& edit) {
    std::vector<std::string> lines;
    {
        std::ifstream in(mimeAppsPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const std::string header = "[" + group + "]";
    const std::string prefix = key + "=";
    const auto isGroupLine = [](const std::string& line) { return !line.empty() && line.front() == '['; };
    size_t groupStart = static_cast<size_t>(std::find(lines.begin(), lines.end(), header) - lines.begin());
    const bool groupFound = groupStart < lines.size();
    size_t insertAt = 0;
    std::string current;
    size_t line = groupStart + 1;
    while (groupFound && line < lines.size() && !isGroupLine(lines[line])) {
        if (lines[line].compare(0, prefix.size(), prefix) == 0) {
            if (!insertAt) {
                insertAt = line;
                current = lines[line].substr(prefix.size());
            }
            lines.erase(lines.begin() + static_cast<long>(line));
        } else {
            ++line;
        }
    }
    const std::string value = edit(current);
    if (!value.empty()) {
        if (!groupFound) {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back(header);
            groupStart = lines.size() - 1;
            line = lines.size();
        }
        if (!insertAt) {
            insertAt = line; // the end of the group, before the blank lines that separate the next one
            while (insertAt - 1 > groupStart && lines[insertAt - 1].empty())
                --insertAt;
        }
        lines.insert(lines.begin() + static_cast<long>(insertAt), prefix + value);
    } else if (!groupFound) {
        return true; // nothing to remove, nothing written
    }
    std::ostringstream text;
    for (const std::string& each : lines)
        text << each << '\n';
    return writeWhole(mimeAppsPath, text.str());
}

// A ";"-ended list of desktop entries with application added or taken out.
std::string withListed(const std::string& list, const std::string& application, bool listed) {
    std::string result;
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ';');)
        if (!item.empty() && item != application) result += item + ";";
    if (listed) result += application + ";";
    return result;
}

} // namespace

bool setDefaultApplication(const std::string& mimeAppsPath, const std::string& mimeType,
                           const std::string& application) {
    return editMimeAppsKey(mimeAppsPath, "Default Applications", mimeType,
                           [&](const std::string&) { return application; });
}

bool setRemovedAssociation(const std::string& mimeAppsPath, const std::string& mimeType, const std::string& application,
                           bool removed) {
    return editMimeAppsKey(mimeAppsPath, "Removed Associations", mimeType,
                           [&](const std::string& list) { return withListed(list, application, removed); });
}

bool setRvxAssociation(bool enabled, const std::string& programPath) {
    const fs::path data = dataHome();
    const std::string mimeApps = (fs::path(configHome()) / "mimeapps.list").string();
    const fs::path entry = data / "applications" / kOpenerName;
    // The type itself stays in both states, as the ".rvx" extension entry does on Windows.
    bool ok = writeWhole(data / "mime" / "packages" / "rendavoxil.xml", mimePackage());
    runQuietly({"update-mime-database", (data / "mime").string()});
    if (enabled) {
        ok = writeWhole(entry, "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=Rendavoxil\n"
                               "Exec=" +
                                   desktopExecQuoted(programPath) +
                                   " %f\n"
                                   "MimeType=text/x-rvx;\n"
                                   "NoDisplay=true\n"
                                   "Terminal=false\n" +
                                   kKWinPermissionKeys) &&
             ok;
        ok = setRemovedAssociation(mimeApps, kMimeType, kInstalledEntryName, false) && ok;
        return setDefaultApplication(mimeApps, kMimeType, kOpenerName) && ok;
    }
    // Without an entry for the type the desktop falls back to its parent, text/plain: the text editor. An
    // installation's menu entry also names the type; for this user it stops doing so.
    ok = removeIfPresent(entry) && ok;
    ok = setRemovedAssociation(mimeApps, kMimeType, kInstalledEntryName, true) && ok;
    return setDefaultApplication(mimeApps, kMimeType, "") && ok;
}

} // namespace platform::x11
