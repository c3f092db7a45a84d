#include "windowinstance.h"

#include "processes.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

namespace {

constexpr wchar_t kMutexName[] = L"Local\\Rendavoxil.WindowInstance";
constexpr wchar_t kHolderName[] = L"Local\\Rendavoxil.WindowInstance.Holder";
constexpr DWORD kEndTimeoutMs = 5000;

std::wstring imagePath(HANDLE process) {
    wchar_t path[32768];
    DWORD length = static_cast<DWORD>(sizeof path / sizeof path[0]);
    return QueryFullProcessImageNameW(process, 0, path, &length) ? std::wstring(path, length) : std::wstring();
}

std::wstring fileName(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Ends the process when it is this program, run by this user: an id in the block could name any process. The
// program is known by its file name, so that another copy of it (an installed one and a build) is ended as well.
bool endIfSameProgram(DWORD id) {
    if (id == 0 || id == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (!process) return false;
    const std::wstring other = fileName(imagePath(process));
    const std::wstring self = fileName(imagePath(GetCurrentProcess()));
    const bool same = !other.empty() && CompareStringOrdinal(other.c_str(), -1, self.c_str(), -1, TRUE) == CSTR_EQUAL &&
                      runsAsCallersUser(process);
    const bool ended = same && TerminateProcess(process, 0);
    if (ended) WaitForSingleObject(process, kEndTimeoutMs);
    CloseHandle(process);
    return ended;
}

bool acquired(DWORD wait) {
    // Abandoned: the last holder ended without letting go, which leaves the mutex to the next waiter.
    return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

} // namespace

// A mutex belongs to the thread that acquired it, so this must run on the thread that called
// claim().
WindowInstance::~WindowInstance() {
    if (holder_) UnmapViewOfFile(holder_);
    if (holderBlock_) CloseHandle(holderBlock_);
    if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
}

int WindowInstance::claim() {
    // A repeated call on a successful claim changes nothing and reports that none was ended.
    if (mutex_) return 0;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex) return -1;
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD), kHolderName);
    auto* holder =
        block ? static_cast<DWORD*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD))) : nullptr;
    if (!holder) {
        if (block) CloseHandle(block);
        CloseHandle(mutex);
        return -1;
    }
    int ended = 0;
    // The id in the block is read only when the mutex is taken, so a stale id left in it ends
    // nothing.
    if (!acquired(WaitForSingleObject(mutex, 0))) {
        if (!endIfSameProgram(*holder) || !acquired(WaitForSingleObject(mutex, kEndTimeoutMs))) {
            UnmapViewOfFile(holder);
            CloseHandle(block);
            CloseHandle(mutex);
            return -1;
        }
        ended = 1;
    }
    *holder = GetCurrentProcessId();
    mutex_ = mutex;
    holderBlock_ = block;
    holder_ = reinterpret_cast<unsigned long*>(holder);
    return ended;
}

} // namespace platform::win32
