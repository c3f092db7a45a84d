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

class CommandProcess : public RunningCommand {
public:
    explicit CommandProcess(HANDLE process) : process_(process) {}
    ~CommandProcess() override { CloseHandle(process_); } // the command itself goes on
    bool finished(int& exitCode) override {
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
        DWORD code = 0;
        exitCode = GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
        return true;
    }

private:
    HANDLE process_;
};

} // namespace

std::unique_ptr<RunningCommand> startCommandLine(const std::string& commandLine) {
    HANDLE process = startProcess(systemProgram(L"cmd.exe"), L"/c " + widen(commandLine));
    if (!process) return nullptr;
    return std::make_unique<CommandProcess>(process);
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
