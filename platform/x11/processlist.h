// Processes by executable name from /proc: the Linux side of the instance rule and of endprocess.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::x11 {

// Live processes (zombies left out) whose /proc/<pid>/comm or executable base name equals exeName,
// in ascending pid order, which is the order the system lists them.
std::vector<pid_t> processesNamed(const std::string& exeName);

// The base name of the process's executable file (also when that file has been replaced since it started); empty
// when it cannot be read.
std::string executableNameOf(pid_t pid);
// The real user id of the process (who started it); false when it cannot be read.
bool realUserOf(pid_t pid, uid_t& user);

int countProcessesByName(const std::string& exeName);
// Kills the first of them that belongs to the calling user (by real user id) and may be killed; 1 when one was.
int terminateProcessByName(const std::string& exeName, bool skipSelf);

} // namespace platform::x11
