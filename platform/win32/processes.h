// Processes by executable file name from a Toolhelp snapshot: the Windows side of the instance rule and of
// endprocess. Names compare exactly (case-sensitive), file name only.
#pragma once

#include <windows.h>

#include <string>

namespace platform::win32 {

// 0 for an empty name or when no snapshot can be taken.
int countProcessesByName(const std::string& exeName);

// TerminateProcess (exit code 0) on the first match in the snapshot's order that runs as the caller's user and can
// be ended, the caller itself left out with skipSelf. 1 when one was ended, 0 otherwise.
int terminateProcessByName(const std::string& exeName, bool skipSelf);

// Whether the process (opened with PROCESS_QUERY_LIMITED_INFORMATION) runs as the calling process's user; false
// when that cannot be told.
bool runsAsCallersUser(HANDLE process);

} // namespace platform::win32
