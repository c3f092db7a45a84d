// Where the program and its user's files are on Linux: the executable, the private runtime folder, the
// data folder, and the terminal on standard input.
#pragma once

#include <string>

namespace platform::x11 {

// /proc/self/exe resolved; empty when it cannot be read.
std::string executablePath();
// $XDG_RUNTIME_DIR, or when the session has none /tmp/runtime-<uid>, made by the user and private to them (not a
// symbolic link, the user's, mode 0700), else $XDG_CACHE_HOME/Rendavoxil/runtime under the same rule; empty when
// none can be had safely. A fallback is checked at every call: call it at each use.
std::string runtimeFolder();
// $XDG_DATA_HOME/Rendavoxil (default ~/.local/share/Rendavoxil), made when missing.
std::string dataFolder();
bool inputIsTerminal();
// Echo of the input terminal on or off; false when standard input is no terminal.
bool setTerminalEcho(bool on);

} // namespace platform::x11
