// Opening an address or a local file or folder with the user's default application, as Explorer's "open"
// would (ShellExecuteEx); "file:" addresses are opened as the local paths they name.
#pragma once

#include <string>

namespace platform::win32 {

// False when nothing could open it (no such file, no application for it); never shows an error box.
bool openWithShell(const std::string& addressOrPath);

} // namespace platform::win32
