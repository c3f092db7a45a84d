// The program's folders and terminal, opening with the shell, and the one window instance.
#include "testcases.h"

#include "platform/startingconsole.h"
#include "platform/win32/win32platform.h"

#include <cstdio>

namespace wintest {

namespace {

constexpr wchar_t kClaimMade[] = L"Local\\RvxTestClaimMade";
constexpr wchar_t kOpenRecord[] = L"rvx-opened.txt";
constexpr wchar_t kClaimRecord[] = L"rvx-claimed.txt";
constexpr wchar_t kConsoleRedirected[] = L"rvx-console-redirected.txt";
constexpr wchar_t kConsoleShown[] = L"rvx-console-shown.txt";

bool isFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Starts a bystander that claims the window instance; returns once it has tried and written the result.
HANDLE startClaimer(const std::wstring& path, HANDLE claimMade) {
    ResetEvent(claimMade);
    DeleteFileW((temporaryFolder() + kClaimRecord).c_str());
    HANDLE process = startProgram(path, L"claim");
    if (process) {
        HANDLE both[2] = {claimMade, process};
        WaitForMultipleObjects(2, both, FALSE, 10000);
    }
    return process;
}

DWORD exitCodeAfterEnd(HANDLE process) {
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

// What this process's console shows.
std::string consoleText() {
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return {};
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::string text;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        text.resize(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwCursorPosition.Y + 1));
        DWORD read = 0;
        ReadConsoleOutputCharacterA(screen, &text[0], static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
        text.resize(read);
    }
    CloseHandle(screen);
    return text;
}

// Starts the console bystander as the windowed program starts: no console of its own and, unless the record is
// given, no standard streams; with a record its output and errors go there. Returns its exit code.
DWORD runConsoleBystander(const std::wstring& record = {}) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    Streams streams;
    if (!record.empty())
        streams.output =
            CreateFileW(record.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr);
    if (streams.output == INVALID_HANDLE_VALUE) return STILL_ACTIVE;
    HANDLE process = startProgram(ownExecutablePath(), L"console", DETACHED_PROCESS, &streams);
    const DWORD code = process ? exitCodeAfterEnd(process) : STILL_ACTIVE;
    if (process) CloseHandle(process);
    if (streams.output) CloseHandle(streams.output);
    return code;
}

// The claim as -1 (refused), 0 (none ended) or 1 (an earlier instance ended).
int claim(platform::Processes& processes) {
    bool endedEarlier = false;
    if (!processes.claimWindowInstance(endedEarlier).ok()) return -1;
    return endedEarlier ? 1 : 0;
}

} // namespace

int claimAsBystander() {
    platform::win32::Win32Platform desktop;
    const int claimed = claim(desktop);
    writeFile(temporaryFolder() + kClaimRecord, std::to_string(claimed));
    HANDLE made = OpenEventW(EVENT_MODIFY_STATE, FALSE, kClaimMade);
    if (made) SetEvent(made);
    if (claimed >= 0) Sleep(60000); // holds it until the test ends this process
    return 0;
}

int hostConsoleBystanders() {
    const DWORD redirected = runConsoleBystander(temporaryFolder() + kConsoleRedirected);
    const DWORD attached = runConsoleBystander();
    writeFile(temporaryFolder() + kConsoleShown, consoleText());
    return redirected == 0 && attached == 0 ? 0 : 1;
}

int writeToStartingConsole() {
    platform::useStartingConsole();
    std::fputs("out", stdout);
    std::fflush(stdout);
    std::fputs("err", stderr);
    std::fflush(stderr);
    return 0;
}

int recordOpenedPath(const std::wstring& path) {
    return writeFile(temporaryFolder() + kOpenRecord, utf8(path)) ? 0 : 1;
}

void testFolders(TestRun& run) {
    platform::win32::Win32Platform desktop;
    const std::string executable = desktop.executablePath();
    CHECK_EQ(run, executable, utf8(ownExecutablePath())); // an ASCII path here, the same in both encodings
    const std::string runtime = desktop.runtimeFolder();
    CHECK(run, isFolder(runtime));
    CHECK(run, !endsWith(runtime, "\\"));
    const std::string data = desktop.dataFolder();
    CHECK(run, isFolder(data) && endsWith(data, "\\Rendavoxil"));
    CHECK(run, !desktop.inputIsTerminal()); // input is not a console under the test runner
    CHECK(run, desktop.setTerminalEcho(false) == platform::Status::NotAvailable);
    CHECK(run, desktop.clipboardOutlivesProgram());

    // A program of the window kind started from a console writes there, except what was redirected: a host
    // with a console of its own starts it both ways and records what its console shows.
    const std::wstring redirected = temporaryFolder() + kConsoleRedirected;
    const std::wstring shown = temporaryFolder() + kConsoleShown;
    DeleteFileW(redirected.c_str());
    DeleteFileW(shown.c_str());
    HANDLE host = startProgram(ownExecutablePath(), L"console-host", CREATE_NEW_CONSOLE);
    if (CHECK(run, host)) {
        CHECK_EQ(run, exitCodeAfterEnd(host), DWORD(0));
        CloseHandle(host);
    }
    CHECK_EQ(run, readFile(redirected), std::string("outerr"));
    const std::string console = readFile(shown);
    CHECK(run, console.find("outerr") != std::string::npos);
    CHECK_EQ(run, console.find("outerr"), console.rfind("outerr")); // the redirected run wrote nothing there
    DeleteFileW(redirected.c_str());
    DeleteFileW(shown.c_str());
}

void testOpener(TestRun& run) {
    platform::win32::Win32Platform desktop;
    // A file type of the test's own whose "open" records the path it was given.
    const std::wstring command = L"\"" + ownExecutablePath() + L"\" opened \"%1\"";
    HKEY key = nullptr;
    const bool registered = RegCreateKeyExW(HKEY_CLASSES_ROOT, L"rvxopentest\\shell\\open\\command", 0, nullptr, 0,
                                            KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS &&
                            RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                           static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    if (!registered || RegSetKeyValueW(HKEY_CLASSES_ROOT, L".rvxopentest", nullptr, REG_SZ, L"rvxopentest",
                                       sizeof L"rvxopentest") != ERROR_SUCCESS) {
        std::printf("SKIP: file types cannot be registered here\n");
        return;
    }

    const std::wstring folder = temporaryFolder() + L"rvx open " + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring document = folder + L"\\a b.rvxopentest";
    writeFile(document, "x");
    const std::wstring record = temporaryFolder() + kOpenRecord;

    // A local path, and the same file as a "file:" address with its blanks escaped.
    std::string address = "file:///" + utf8(document);
    for (size_t at = 0; (at = address.find_first_of(" \\", at)) != std::string::npos;)
        address.replace(at, 1, address[at] == ' ' ? "%20" : "/");
    for (const std::string& target : {utf8(document), address}) {
        DeleteFileW(record.c_str());
        run.check(desktop.openExternally(target) == platform::Status::Ok, "open " + target, __LINE__);
        pumpUntil([&] { return !readFile(record).empty(); });
        run.check(readFile(record) == utf8(document), "opened path for " + target, __LINE__);
    }
    CHECK(run, desktop.openExternally(utf8(folder) + "\\missing.rvxopentest") == platform::Status::Failed);
    CHECK(run, desktop.openExternally("") == platform::Status::Failed);

    DeleteFileW(record.c_str());
    DeleteFileW(document.c_str());
    RemoveDirectoryW(folder.c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"rvxopentest");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".rvxopentest");
}

void testInstance(TestRun& run) {
    HANDLE claimMade = CreateEventW(nullptr, TRUE, FALSE, kClaimMade);
    const std::wstring self = ownExecutablePath();
    const std::wstring record = temporaryFolder() + kClaimRecord;
    const std::wstring folder = temporaryFolder() + L"rvx-instance-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring other = folder + L"\\otherprogram.exe";
    CHECK(run, CopyFileW(self.c_str(), other.c_str(), FALSE));
    const std::wstring copy = folder + self.substr(self.find_last_of(L'\\'));
    CHECK(run, CopyFileW(self.c_str(), copy.c_str(), FALSE));

    HANDLE earlier = startClaimer(self, claimMade);
    CHECK_EQ(run, readFile(record), std::string("0"));
    {
        // An earlier instance of this program is ended, with exit code 0.
        platform::win32::Win32Platform desktop;
        CHECK_EQ(run, claim(desktop), 1);
        CHECK_EQ(run, exitCodeAfterEnd(earlier), 0ul);
        CHECK_EQ(run, claim(desktop), 0); // held already

        // Another program (another executable file) is never ended: its claim fails.
        HANDLE stranger = startClaimer(other, claimMade);
        CHECK_EQ(run, readFile(record), std::string("-1"));
        CHECK(run, stranger && exitCodeAfterEnd(stranger) == 0);
        if (stranger) CloseHandle(stranger);
    }
    // Let go of, the claim passes on without anyone being ended.
    HANDLE later = startClaimer(self, claimMade);
    CHECK_EQ(run, readFile(record), std::string("0"));
    // Another copy of this program (the same file name in another folder) is the same program: it ends the holder.
    HANDLE copied = startClaimer(copy, claimMade);
    CHECK_EQ(run, readFile(record), std::string("1"));
    if (later) CHECK_EQ(run, exitCodeAfterEnd(later), 0ul);

    for (HANDLE process : {earlier, later, copied})
        if (process) {
            TerminateProcess(process, 1);
            CloseHandle(process);
        }
    DeleteFileW(record.c_str());
    DeleteFileW(other.c_str());
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
    CloseHandle(claimMade);
}

} // namespace wintest
