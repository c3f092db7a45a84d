// Command lines run by /bin/sh as a child of the program, which is not shielded from the signals that end the
// program (as system() would shield it) and can be waited for in slices.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::posix {

// "sh -c commandLine"; null when the shell could not be started.
std::unique_ptr<RunningCommand> StartShellCommand(const std::string& commandLine);

} // namespace platform::posix
