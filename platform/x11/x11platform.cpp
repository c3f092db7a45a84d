#include "x11platform.h"

#include "processlist.h"
#include "x11display.h"

#include <cstdlib>
#include <glob.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

std::unique_ptr<Platform> createPlatform() {
    return std::make_unique<x11::X11Platform>();
}

namespace x11 {

X11Platform::X11Platform() = default;
X11Platform::~X11Platform() = default;

bool X11Platform::hasDesktop() { return canOpenDisplay(); }

Status X11Platform::movePointer(int, int) { return Status::NotAvailable; }
Status X11Platform::pointerPosition(int& x, int& y) {
    x = y = 0;
    return Status::NotAvailable;
}
Status X11Platform::mouseButton(MouseButton, bool) { return Status::NotAvailable; }
Status X11Platform::key(int, bool) { return Status::NotAvailable; }
Status X11Platform::registerHotkey(int, int) { return Status::NotAvailable; }
Status X11Platform::unregisterHotkey(int) { return Status::NotAvailable; }
void X11Platform::setHotkeyHandler(HotkeyHandler handler) { hotkeyHandler_ = std::move(handler); }
Status X11Platform::screenSize(int& width, int& height) {
    width = height = 0;
    return Status::NotAvailable;
}
Status X11Platform::grabScreen(int, int, int, int, Image& out) {
    out = Image{};
    return Status::NotAvailable;
}

int X11Platform::countProcessesByName(const std::string& exeName) { return x11::countProcessesByName(exeName); }
int X11Platform::terminateProcessByName(const std::string& exeName, bool skipSelf) {
    return x11::terminateProcessByName(exeName, skipSelf);
}

WindowId X11Platform::findWindow(const std::string&) { return 0; }
Status X11Platform::showWindow(WindowId) { return Status::NotAvailable; }
Status X11Platform::clientOrigin(WindowId, int& x, int& y) {
    x = y = 0;
    return Status::NotAvailable;
}

int X11Platform::runCommand(const std::string& commandLine) {
    const int status = std::system(commandLine.c_str());
    if (status == -1)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Status X11Platform::startShutdown(const std::string&) { return Status::NotAvailable; }

bool X11Platform::pathExists(const std::string& pathPattern) {
    if (pathPattern.empty())
        return false;
    // Like a directory search: "*" and "?" are wildcards, everything else (including "[") is literal.
    std::string pattern;
    for (char c : pathPattern) {
        if (c == '[' || c == ']' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    glob_t found{};
    const int rc = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found);
    const bool exists = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    return exists;
}

Status X11Platform::setAutostart(bool, const std::string&) { return Status::NotAvailable; }
Status X11Platform::setFileAssociation(bool, const std::string&) { return Status::NotAvailable; }

int X11Platform::refreshTrayArea() {
    // Tray hosts on X11 drop the icon of a terminated client themselves.
    return 0;
}

} // namespace x11
} // namespace platform
