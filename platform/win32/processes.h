// Processes by executable file name from a Toolhelp snapshot: the Windows side of the instance rule and of
// endprocess. Names compare exactly (case-sensitive), file name only.
#pragma once

#include <string>

namespace platform::win32 {

// 0 for an empty name or when no snapshot can be taken.
int countProcessesByName(const std::string& exeName);

// TerminateProcess (exit code 0) on the first match in the snapshot's order, the caller itself left out with
// skipSelf. 1 when a match was found, 0 otherwise.
int terminateProcessByName(const std::string& exeName, bool skipSelf);

} // namespace platform::win32
