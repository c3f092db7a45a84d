// Other processes by executable file name, commands and the shutdown program, and the one window instance
// of the user.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <memory>
#include <string>

namespace platform {

// A command line that runs as a child of the program, polled so that the caller can wait for it in short slices
// and give up at any time. Dropping the object leaves a command that has not ended running.
class RunningCommand {
public:
    virtual ~RunningCommand() = default;
    // Whether the command has ended, without waiting; then its exit code, -1 when it did not exit normally.
    virtual bool finished(int& exitCode) = 0;
};

class Processes {
public:
    static constexpr Service kService = Service::Processes;
    virtual ~Processes() = default;
    // By executable file name (exact, case-sensitive).
    virtual int countProcessesByName(const std::string& exeName) = 0;
    // Terminates the first matching process of the calling user, in the system's listing order, that can be
    // ended (others' processes and refusals are passed over); returns 1 when one was ended, 0 otherwise. With
    // skipSelf the calling process is never chosen.
    virtual int terminateProcessByName(const std::string& exeName, bool skipSelf) = 0;
    // Starts a command line with the system's command interpreter and returns at once; null when it could not
    // be started.
    virtual std::unique_ptr<RunningCommand> startCommand(const std::string& commandLine) = 0;
    // Starts the system's shutdown program with these arguments and does not wait.
    virtual Result startShutdown(const std::string& arguments) = 0;
    // Makes the calling process the user's one window instance. An earlier window instance of the same user,
    // and only such an instance, is ended first (endedEarlier says so): script runs never count. Failed when
    // the claim could not be made. Held until the process ends.
    virtual Result claimWindowInstance(bool& endedEarlier) = 0;
};

} // namespace platform
