// The desktop-integration switches on freedesktop desktops: the XDG autostart entry that starts the
// program with "-autorun", and the ".rvx" association (a MIME type, a desktop entry, the default application).
#pragma once

#include <filesystem>
#include <string>

namespace platform::x11 {

// $XDG_CONFIG_HOME (default ~/.config), $XDG_DATA_HOME (default ~/.local/share) and $XDG_CACHE_HOME (default
// ~/.cache).
std::string configHome();
std::string dataHome();
std::string cacheHome();

// Whether a desktop entry can name the program path in its Exec key: not when it holds a control character
// other than tab, line feed and carriage return, which the format cannot carry.
bool desktopEntryCanHold(const std::string& path);

// Writes text as the whole file at path, making its folders: written beside it and renamed over it, so that a
// failed write never leaves half a file. False when it could not be written.
bool writeWhole(const std::filesystem::path& path, const std::string& text);

// The keys by which KWin lets the program named by an entry's Exec use its restricted interfaces (the fake input
// device and the key states on Wayland, screenshots on D-Bus). KWin reads the first entry it finds for an
// executable, so every entry of the program's that names it carries them.
constexpr const char* kKWinPermissionKeys = "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_kwin_keystate\n"
                                            "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";

// Quotes a program path for the Exec key of a desktop entry, with the escapes the format asks for.
std::string desktopExecQuoted(const std::string& path);

// Writes or removes autostart/rendavoxil.desktop. False when the file could not be written or removed.
bool setAutostartEntry(bool enabled, const std::string& programPath);

// Switched on: the MIME type text/x-rvx (a kind of plain text, glob *.rvx), the desktop entry
// applications/rendavoxil-open-rvx.desktop opening such files with the program, and that entry as the type's
// default in mimeapps.list. Switched off: the type stays, the program's entry and default go, and an installed
// menu entry (rendavoxil.desktop) is listed as removed for the type, so the text editor opens .rvx files
// again. False when a file could not be written.
bool setRvxAssociation(bool enabled, const std::string& programPath);

// Sets (or, with an empty application, removes) "mimeType=application" in the [Default Applications]
// group of a mimeapps.list file, keeping everything else in it.
bool setDefaultApplication(const std::string& mimeAppsPath, const std::string& mimeType,
                           const std::string& application);

// Adds application to (or takes it out of) the list of "mimeType=" in the [Removed Associations] group of a
// mimeapps.list file, keeping the rest of the list and of the file.
bool setRemovedAssociation(const std::string& mimeAppsPath, const std::string& mimeType, const std::string& application,
                           bool removed);

} // namespace platform::x11
