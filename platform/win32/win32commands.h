// Commands and files: a command line through cmd.exe, the system's shutdown program, and the existence test by
// directory search (FindFirstFile, wildcards * and ?).
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::win32 {

// "cmd.exe /c commandLine" from the system folder, started and not waited for; null when it cannot start.
std::unique_ptr<RunningCommand> startCommandLine(const std::string& commandLine);
// shutdown.exe from the system folder with these arguments; does not wait. False when it cannot start.
bool startShutdownProgram(const std::string& arguments);
bool pathMatches(const std::string& pathPattern);

} // namespace platform::win32
