// The services a desktop offers the program, one interface each (platform/services/), and their names: in
// English for "rendavoxil --platform", in Chinese for the errors of a service a desktop cannot give.
#pragma once

#include <string>

namespace platform {

enum class Service {
    Input,       // pointer moves, buttons and keys, synthesised
    Pointer,     // where the pointer is
    Hotkeys,     // system-wide Ctrl+key hotkeys
    ScreenGrab,  // the screen's pixels
    Windows,     // top-level windows: find, raise, position
    Processes,   // other processes, commands, the window instance
    Clipboard,   // the clipboard's text
    Recording,   // the user's clicks and keys on the whole desktop
    Integration, // start at logon, the .rvx file type, the tray area
    Folders,     // the program's and the user's folders, path searches
    Opener,      // opening addresses and files with the default application
    Connections, // TCP connections
    Terminal,    // the terminal on standard input
};
constexpr int kServiceCount = 13;

const char* ServiceName(Service service);
const char* ServiceTitle(Service service);

// The reason a desktop gives for a service it cannot give: "<title>在此桌面(<desktop>)上不可用：<why>".
std::string UnavailableText(Service service, const std::string& desktop, const std::string& why);

} // namespace platform
