#include "xdgintegration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace platform::x11 {

namespace fs = std::filesystem;

namespace {

const char* const kEntryName = "rendavoxil.desktop";
const char* const kMimeType = "text/x-rvx";

std::string environmentOr(const char* name, const std::string& fallbackBelowHome) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return value;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + fallbackBelowHome;
}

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

std::string mimePackage() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"text/x-rvx\">\n"
           "    <comment>Rendavoxil script</comment>\n"
           "    <sub-class-of type=\"text/plain\"/>\n"
           "    <glob pattern=\"*.rvx\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

} // namespace

std::string configHome() {
    return environmentOr("XDG_CONFIG_HOME", "/.config");
}
std::string dataHome() {
    return environmentOr("XDG_DATA_HOME", "/.local/share");
}

std::string desktopExecQuoted(const std::string& path) {
    // Inside the quotes '"', '`', '$' and '\' take a backslash; the value's own escaping then doubles every
    // backslash, and '%' is written twice so that it is not taken for a field code.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        if (c == '\\') quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

bool setAutostartEntry(bool enabled, const std::string& programPath) {
    const fs::path entry = fs::path(configHome()) / "autostart" / kEntryName;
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

bool setDefaultApplication(const std::string& mimeAppsPath, const std::string& mimeType,
                           const std::string& application) {
    std::vector<std::string> lines;
    {
        std::ifstream in(mimeAppsPath);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const std::string group = "[Default Applications]";
    const std::string key = mimeType + "=";
    const auto isGroupLine = [](const std::string& line) { return !line.empty() && line.front() == '['; };
    size_t groupStart = static_cast<size_t>(std::find(lines.begin(), lines.end(), group) - lines.begin());
    if (groupStart == lines.size()) {
        if (application.empty()) return true;
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back(group);
        groupStart = lines.size() - 1;
    }
    // Every line of the key in the group goes; the new one takes the place of the first.
    size_t insertAt = 0;
    size_t line = groupStart + 1;
    while (line < lines.size() && !isGroupLine(lines[line])) {
        if (lines[line].compare(0, key.size(), key) == 0) {
            if (!insertAt) insertAt = line;
            lines.erase(lines.begin() + static_cast<long>(line));
        } else {
            ++line;
        }
    }
    if (!application.empty()) {
        if (!insertAt) {
            insertAt = line; // the end of the group, before the blank lines that separate the next one
            while (insertAt - 1 > groupStart && lines[insertAt - 1].empty())
                --insertAt;
        }
        lines.insert(lines.begin() + static_cast<long>(insertAt), key + application);
    }
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    return writeWhole(mimeAppsPath, text.str());
}

bool setRvxAssociation(bool enabled, const std::string& programPath) {
    const fs::path data = dataHome();
    const fs::path mimeApps = fs::path(configHome()) / "mimeapps.list";
    const fs::path entry = data / "applications" / kEntryName;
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
                                   "Terminal=false\n") &&
             ok;
        return setDefaultApplication(mimeApps.string(), kMimeType, kEntryName) && ok;
    }
    // Without an entry of its own the type falls back to its parent, text/plain: the text editor.
    ok = removeIfPresent(entry) && ok;
    return setDefaultApplication(mimeApps.string(), kMimeType, "") && ok;
}

} // namespace platform::x11
