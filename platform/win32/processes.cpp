#include "processes.h"

#include "widetext.h"

#include <tlhelp32.h> // needs the types of windows.h

#include <functional>
#include <vector>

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

// The user the process runs as (a TOKEN_USER); empty when it cannot be read.
std::vector<BYTE> userOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) user.clear();
    CloseHandle(token);
    return user;
}

bool sameUser(const std::vector<BYTE>& one, const std::vector<BYTE>& other) {
    return !one.empty() && !other.empty() &&
           EqualSid(reinterpret_cast<const TOKEN_USER*>(one.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(other.data())->User.Sid);
}

} // namespace

bool runsAsCallersUser(HANDLE process) {
    return sameUser(userOf(process), userOf(GetCurrentProcess()));
}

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
    int ended = 0;
    forEachProcessNamed(exeName, [&](DWORD id) {
        if (skipSelf && id == self) return true;
        // Only the user's own: another user's process of the same name neither shields them nor is ended, even
        // by an administrator. One that cannot be opened or ended (a protected one) is passed over too.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (!process) return true;
        if (runsAsCallersUser(process) && TerminateProcess(process, 0)) ended = 1;
        CloseHandle(process);
        return ended == 0;
    });
    return ended;
}

} // namespace platform::win32
