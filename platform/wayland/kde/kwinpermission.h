// The desktop entry KWin looks for before it lets a program use its restricted interfaces: the fake input
// device and the key states on Wayland, the screenshots on D-Bus. KWin finds it by the program's executable
// (the first word of Exec, resolved), so an installation's menu entry serves the installed program only; any
// other copy of the program gets an entry of its own among the user's applications.
#pragma once

#include <string>

namespace platform::wayland::kde {

// The entry asking for the interfaces on behalf of the executable at the absolute path.
std::string PermissionEntryText(const std::string& executable);

// $XDG_DATA_HOME/applications/rendavoxil-kwin-<hash of the path>.desktop: one for each copy of the program.
std::string PermissionEntryPath(const std::string& executable);

enum class PermissionEntry {
    Present, // an installation's entry or the user's names the executable and asks for the interfaces
    Written, // the user's entry has just been written: KWin reads it within a second or two
    Failed,  // it could not be written
};

// Makes sure that KWin finds an entry for the executable; dataDirs is $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share), where an installation keeps its menu entry.
PermissionEntry EnsurePermissionEntry(const std::string& executable, const std::string& dataDirs);

} // namespace platform::wayland::kde
