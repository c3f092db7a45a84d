#include "desktopopener.h"

#include "widetext.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwctype>

namespace platform::win32 {

namespace {

bool isFileAddress(const std::wstring& target) {
    if (target.size() < 5) return false;
    std::wstring scheme = target.substr(0, 5);
    for (wchar_t& c : scheme)
        c = static_cast<wchar_t>(std::towlower(c));
    return scheme == L"file:";
}

} // namespace

bool openWithShell(const std::string& addressOrPath) {
    std::wstring target = widen(addressOrPath);
    if (target.empty()) return false;
    if (isFileAddress(target)) {
        wchar_t path[32768];
        DWORD length = static_cast<DWORD>(sizeof path / sizeof path[0]);
        if (FAILED(PathCreateFromUrlW(target.c_str(), path, &length, 0))) return false;
        target.assign(path, length);
    }
    // Shell extensions may be COM objects. A thread that already chose the other apartment keeps it.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // No error box on a script's thread; finished handing over before this thread may end.
    execute.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    execute.lpVerb = nullptr; // the default verb, "open" for most types
    execute.lpFile = target.c_str();
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&execute) != FALSE;
    if (SUCCEEDED(com)) CoUninitialize();
    return opened;
}

} // namespace platform::win32
