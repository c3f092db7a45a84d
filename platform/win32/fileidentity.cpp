#include "platform/fileidentity.h"
#include "platform/win32/widetext.h"

#include <windows.h>

namespace platform {

// Owners are not compared here: a replacement's access rights come from its folder, as for any new file.
bool replacementLosesFileIdentity(const std::string& path) {
    if (path.empty()) return false;
    const HANDLE file =
        CreateFileW(win32::widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks > 1;
}

} // namespace platform
