// Processes by name, command lines through cmd.exe, the shutdown program and the existence test by directory
// search.
#include "testcases.h"

#include "platform/win32/win32platform.h"

#include <tlhelp32.h>

#include <cstdio>
#include <memory>

namespace wintest {

namespace {

// The first of these processes in the system's listing order.
DWORD firstListed(DWORD one, DWORD other) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD first = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !first; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == one || entry.th32ProcessID == other) first = entry.th32ProcessID;
    CloseHandle(snapshot);
    return first;
}

bool hasEnded(HANDLE process) {
    return WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
}

// The exit code of a started command once it has ended; -2 when it did not start or end within 10 s.
int exitCodeOf(std::unique_ptr<platform::RunningCommand> command) {
    int exitCode = -2;
    if (command) pumpUntil([&] { return command->finished(exitCode); }, 10000);
    return exitCode;
}

} // namespace

void testProcesses(TestRun& run) {
    platform::win32::Win32Platform desktop;
    const std::wstring folder = temporaryFolder() + L"rvx-processes-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring sleeperPath = folder + L"\\rvxsleeper.exe";
    CHECK(run, CopyFileW(ownExecutablePath().c_str(), sleeperPath.c_str(), FALSE));
    HANDLE sleepers[2] = {startProgram(sleeperPath, L"sleep"), startProgram(sleeperPath, L"sleep")};
    if (!CHECK(run, sleepers[0] && sleepers[1])) return;

    CHECK(run, pumpUntil([&] { return desktop.countProcessesByName("rvxsleeper.exe") == 2; }));
    CHECK_EQ(run, desktop.countProcessesByName("RVXSLEEPER.EXE"), 0); // the name compares case-sensitively
    CHECK_EQ(run, desktop.countProcessesByName("rvxsleeper"), 0);
    CHECK_EQ(run, desktop.countProcessesByName(""), 0);

    // The first in the listing order ends, with exit code 0; the other one goes on.
    const DWORD ids[2] = {GetProcessId(sleepers[0]), GetProcessId(sleepers[1])};
    const int first = firstListed(ids[0], ids[1]) == ids[0] ? 0 : 1;
    CHECK_EQ(run, desktop.terminateProcessByName("rvxsleeper.exe", true), 1);
    if (CHECK(run, hasEnded(sleepers[first]))) {
        DWORD exitCode = 1;
        GetExitCodeProcess(sleepers[first], &exitCode);
        CHECK_EQ(run, exitCode, 0ul);
    }
    CHECK(run, WaitForSingleObject(sleepers[1 - first], 0) == WAIT_TIMEOUT);
    CHECK(run, pumpUntil([&] { return desktop.countProcessesByName("rvxsleeper.exe") == 1; }));

    CHECK_EQ(run, desktop.terminateProcessByName("rvxsleeper.exe", false), 1);
    CHECK(run, hasEnded(sleepers[1 - first]));
    CHECK(run, pumpUntil([&] { return desktop.countProcessesByName("rvxsleeper.exe") == 0; }));
    CHECK_EQ(run, desktop.terminateProcessByName("rvxsleeper.exe", false), 0);
    CHECK_EQ(run, desktop.terminateProcessByName("", false), 0);

    // The caller is counted, but never ended when it leaves itself out.
    const std::wstring ownPath = ownExecutablePath();
    const std::string ownName = utf8(ownPath.substr(ownPath.rfind(L'\\') + 1));
    CHECK(run, desktop.countProcessesByName(ownName) >= 1);
    CHECK_EQ(run, desktop.terminateProcessByName(ownName, true), 0);

    for (HANDLE sleeper : sleepers) {
        TerminateProcess(sleeper, 1);
        CloseHandle(sleeper);
    }
    DeleteFileW(sleeperPath.c_str());
    RemoveDirectoryW(folder.c_str());
}

void testCommands(TestRun& run) {
    platform::win32::Win32Platform desktop;
    // A blank and characters beyond ASCII in the folder name.
    const std::wstring folder = temporaryFolder() + L"rvx 测试 " + std::to_wstring(GetCurrentProcessId());
    const std::string folderText = utf8(folder);
    CHECK(run, CreateDirectoryW(folder.c_str(), nullptr));

    CHECK_EQ(run, exitCodeOf(desktop.startCommand("exit 3")), 3);
    const int missing = exitCodeOf(desktop.startCommand("rvx-no-such-command"));
    CHECK(run, missing != 0 && missing != -2);
    // The command has done its work when it is seen to have ended.
    CHECK_EQ(run, exitCodeOf(desktop.startCommand("echo hello> \"" + folderText + "\\out.txt\"")), 0);

    // The start does not wait for the command, and a command given up on goes on running.
    const std::wstring sleeperPath = folder + L"\\rvxcmdsleeper.exe";
    CHECK(run, CopyFileW(ownExecutablePath().c_str(), sleeperPath.c_str(), FALSE));
    std::unique_ptr<platform::RunningCommand> sleeper =
        desktop.startCommand("\"" + utf8(sleeperPath) + "\" " + kSleepArgument);
    int exitCode = 0;
    if (CHECK(run, sleeper != nullptr)) {
        CHECK(run, !sleeper->finished(exitCode));
        CHECK(run, pumpUntil([&] { return desktop.countProcessesByName("rvxcmdsleeper.exe") == 1; }));
        sleeper.reset();
        pumpFor(300);
        CHECK_EQ(run, desktop.countProcessesByName("rvxcmdsleeper.exe"), 1);
        desktop.terminateProcessByName("rvxcmdsleeper.exe", false);
        CHECK(run, pumpUntil([&] { return desktop.countProcessesByName("rvxcmdsleeper.exe") == 0; }));
    }

    struct Pattern {
        std::string path;
        bool exists;
    };
    const Pattern patterns[] = {
        {folderText + "\\out.txt", true},
        {folderText + "\\*.txt", true},
        {folderText + "\\o?t.txt", true},
        {folderText + "\\x*.txt", false},
        {folderText + "\\out.txt2", false},
        {folderText, true},
        {"", false},
    };
    for (const Pattern& pattern : patterns)
        run.check(desktop.pathExists(pattern.path) == pattern.exists, "pathExists " + pattern.path, __LINE__);

    DeleteFileW((folder + L"\\out.txt").c_str());
    DeleteFileW(sleeperPath.c_str());
    RemoveDirectoryW(folder.c_str());
}

int recordShutdownArguments() {
    Sleep(500); // long enough to show that the caller does not wait
    // The command line after the program's own (quoted) path.
    std::wstring line = GetCommandLineW();
    const size_t end = line[0] == L'"' ? line.find(L'"', 1) : line.find(L' ');
    line = end == std::wstring::npos ? std::wstring() : line.substr(end + 1);
    if (!line.empty() && line[0] == L' ') line.erase(0, 1);
    return writeFile(temporaryFolder() + kShutdownRecord, utf8(line)) ? 0 : 1;
}

void testShutdown(TestRun& run) {
    platform::win32::Win32Platform desktop;
    // This program takes the place of the system's shutdown program, which only a private wine prefix allows.
    wchar_t folder[MAX_PATH];
    GetSystemDirectoryW(folder, MAX_PATH);
    const std::wstring program = std::wstring(folder) + L"\\shutdown.exe";
    if (!CopyFileW(ownExecutablePath().c_str(), program.c_str(), FALSE)) {
        std::printf("SKIP: the system folder is not writable here\n");
        return;
    }
    const std::wstring record = temporaryFolder() + kShutdownRecord;
    DeleteFileW(record.c_str());

    CHECK(run, desktop.startShutdown("/r /t 30 /c \"a b\"") == platform::Status::Ok);
    CHECK(run, GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES); // started, not waited for
    CHECK(run, pumpUntil([&] { return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    pumpFor(100);
    CHECK_EQ(run, readFile(record), std::string("/r /t 30 /c \"a b\""));
    DeleteFileW(record.c_str());
}

} // namespace wintest
