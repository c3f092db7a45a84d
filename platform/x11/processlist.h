// Processes by executable name from /proc: the Linux side of the instance rule and of endprocess.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::x11 {

// Live processes (zombies left out) whose /proc/<pid>/comm or executable base name equals exeName,
// in ascending pid order, which is the order the system lists them.
std::vector<pid_t> processesNamed(const std::string& exeName);

int countProcessesByName(const std::string& exeName);
// Kills the first of them that belongs to the calling user (by real user id) and may be killed; 1 when one was.
int terminateProcessByName(const std::string& exeName, bool skipSelf);

} // namespace platform::x11
