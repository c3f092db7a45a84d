// Where the program and its user's files are on Linux: the executable, the private runtime folder, the
// data folder, and the terminal on standard input.
#pragma once

#include <string>

namespace platform::x11 {

// /proc/self/exe resolved; empty when it cannot be read.
std::string executablePath();
// $XDG_RUNTIME_DIR, or /tmp/runtime-<uid> made private to the user when the session has none; empty when
// neither can be had safely.
std::string runtimeFolder();
// $XDG_DATA_HOME/Rendavoxil (default ~/.local/share/Rendavoxil), made when missing.
std::string dataFolder();
bool inputIsTerminal();
// Echo of the input terminal on or off; false when standard input is no terminal.
bool setTerminalEcho(bool on);

} // namespace platform::x11
