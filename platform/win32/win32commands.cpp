#include "win32commands.h"

#include "widetext.h"

#include <windows.h>

#include <vector>

namespace platform::win32 {

namespace {

// Programs of the system come from the system folder, never from the current directory or the search path.
std::wstring systemProgram(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder, length) + L"\\" + fileName;
}

// Starts program with the command line "program" arguments; the caller owns the returned process handle.
HANDLE startProcess(const std::wstring& program, const std::wstring& arguments) {
    if (program.empty()) return nullptr;
    std::wstring line = L"\"" + program + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0'); // CreateProcessW may write into the command line
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

} // namespace

int runCommandLine(const std::string& commandLine) {
    HANDLE process = startProcess(systemProgram(L"cmd.exe"), L"/c " + widen(commandLine));
    if (!process) return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD exitCode = 0;
    const bool known = GetExitCodeProcess(process, &exitCode) != 0;
    CloseHandle(process);
    return known ? static_cast<int>(exitCode) : -1;
}

bool startShutdownProgram(const std::string& arguments) {
    HANDLE process = startProcess(systemProgram(L"shutdown.exe"), widen(arguments));
    if (!process) return false;
    CloseHandle(process);
    return true;
}

bool pathMatches(const std::string& pathPattern) {
    const std::wstring pattern = widen(pathPattern);
    if (pattern.empty()) return false;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

} // namespace platform::win32
