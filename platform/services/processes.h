// Other processes by executable file name, commands and the shutdown program, and the one window instance
// of the user.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <string>

namespace platform {

class Processes {
public:
    static constexpr Service kService = Service::Processes;
    virtual ~Processes() = default;
    // By executable file name (exact, case-sensitive).
    virtual int countProcessesByName(const std::string& exeName) = 0;
    // Terminates the first matching process in the system's listing order; returns 1 when one was found, 0
    // otherwise. With skipSelf the calling process is never chosen.
    virtual int terminateProcessByName(const std::string& exeName, bool skipSelf) = 0;
    // Runs a command line through the system's command interpreter and waits; returns its exit code, -1 when
    // it could not be started.
    virtual int runCommand(const std::string& commandLine) = 0;
    // Starts the system's shutdown program with these arguments and does not wait.
    virtual Result startShutdown(const std::string& arguments) = 0;
    // Makes the calling process the user's one window instance. An earlier window instance of the same user,
    // and only such an instance, is ended first (endedEarlier says so): script runs never count. Failed when
    // the claim could not be made. Held until the process ends.
    virtual Result claimWindowInstance(bool& endedEarlier) = 0;
};

} // namespace platform
