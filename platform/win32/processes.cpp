#include "processes.h"

#include "widetext.h"

#include <windows.h>

#include <tlhelp32.h> // needs the types of windows.h

#include <functional>

namespace platform::win32 {

namespace {

// Calls visit with the id of every process named exeName, in the snapshot's order, until it returns false.
void forEachProcessNamed(const std::string& exeName, const std::function<bool(DWORD)>& visit) {
    const std::wstring name = widen(exeName);
    if (name.empty()) return;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (name == entry.szExeFile && !visit(entry.th32ProcessID)) break;
    CloseHandle(snapshot);
}

} // namespace

int countProcessesByName(const std::string& exeName) {
    int count = 0;
    forEachProcessNamed(exeName, [&count](DWORD) {
        ++count;
        return true;
    });
    return count;
}

int terminateProcessByName(const std::string& exeName, bool skipSelf) {
    const DWORD self = GetCurrentProcessId();
    int found = 0;
    forEachProcessNamed(exeName, [&](DWORD id) {
        if (skipSelf && id == self) return true;
        found = 1;
        // A process that cannot be opened (another user's, a protected one) still counts as found, as one
        // that ends on its own meanwhile does.
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id)) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
        return false;
    });
    return found;
}

} // namespace platform::win32
