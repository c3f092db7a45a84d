/*
 * Switches two per-user desktop settings by writing string values under HKEY_CURRENT_USER, which
 * the user can change without administrator rights. The two public switches widen the program path
 * where they need it and derive value names and command lines from it. Each single change then
 * goes through a helper that opens the key, makes the change and closes the key again. Nothing is
 * remembered between calls, so the registry is the only state.
 */
#include "registryintegration.h"

#include "widetext.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwctype>

namespace platform::win32 {

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kClassesKey[] = L"Software\\Classes\\";

std::wstring withBackslashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Writes the string value name (the default value for an empty name) under HKCU\subKey.
bool writeString(const std::wstring& subKey, const std::wstring& name, const std::wstring& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size of REG_SZ data is counted in bytes and includes the terminating null: "abc" gives
    // (3 + 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

bool deleteValue(const std::wstring& subKey, const std::wstring& name) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_SET_VALUE, &key);
    // Without the key there is no value to delete, so the wanted state is already reached; a
    // missing value is treated the same way below.
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    const LONG deleted = RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool endsWithExe(const std::wstring& name) {
    if (name.size() < 4) return false;
    // Only this copy of the last four characters is lowercased, so "Tool.EXE" matches while the
    // caller's name keeps its case.
    std::wstring tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](wchar_t c) { return std::towlower(c); });
    return tail == L".exe";
}

} // namespace

// "C:/Apps/Tool.exe" gives "Tool". A path that ends in a slash, or whose file name is just ".exe",
// gives an empty name, which setRunValue refuses.
std::wstring runValueName(const std::wstring& programPath) {
    const std::wstring path = withBackslashes(programPath);
    const size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (endsWithExe(name)) name.resize(name.size() - 4);
    return name;
}

std::wstring commandPath(const std::wstring& programPath) {
    const std::wstring path = withBackslashes(programPath);
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

bool setRunValue(bool enabled, const std::string& programPath) {
    const std::wstring path = widen(programPath);
    const std::wstring name = runValueName(path);
    // An empty name would address the Run key's default value instead of one of the program's own.
    if (name.empty()) return false;
    if (!enabled) return deleteValue(kRunKey, name);
    return writeString(kRunKey, name, commandPath(path) + L" -autorun");
}

bool setRvxFileType(bool enabled, const std::string& programPath) {
    const std::wstring classes = kClassesKey;
    bool written = true;
    if (enabled) {
        const std::wstring path = withBackslashes(widen(programPath));
        if (path.empty()) return false;
        const size_t slash = path.rfind(L'\\');
        const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        // The chain stops at the first failure and leaves the values already written in place. The
        // empty names select each key's default value, and folder still ends in its backslash, so
        // the icon path can be appended directly.
        written = writeString(classes + L".rvx", L"", L"rvxfile") &&
                  writeString(classes + L"rvxfile\\shell\\open\\command", L"", commandPath(path) + L" \"%1\"") &&
                  writeString(classes + L"rvxfile\\DefaultIcon", L"", folder + L"iconengines\\Kelvantoria_1.ico");
    } else {
        written = writeString(classes + L"rvxfile\\shell\\open\\command", L"", L"notepad.exe \"%1\"");
    }
    // Explorer caches file types; tell it they changed.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return written;
}

} // namespace platform::win32
