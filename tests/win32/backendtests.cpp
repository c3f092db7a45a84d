// The Windows backend's test program: "backendtests CASE" runs one case and exits 0 when every check held.
#include "testcases.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

namespace {

struct Case {
    const char* name;
    void (*run)(wintest::TestRun&);
};

// The names are what the command line must match exactly; the usage text lists them from here too.
constexpr Case kCases[] = {
    {"processes", wintest::testProcesses}, {"commands", wintest::testCommands}, {"windows", wintest::testWindows},
    {"pointer", wintest::testPointer},     {"keys", wintest::testKeys},         {"hotkeys", wintest::testHotkeys},
    {"grab", wintest::testGrab},           {"registry", wintest::testRegistry}, {"tray", wintest::testTray},
    {"shutdown", wintest::testShutdown},   {"folders", wintest::testFolders},   {"opener", wintest::testOpener},
    {"instance", wintest::testInstance},   {"network", wintest::testNetwork},   {"recording", wintest::testRecording},
};

// True when the executable runs under the name shutdown.exe, in any letter case. A path without a
// backslash is compared whole, because npos + 1 is 0.
bool startedAsShutdown() {
    const std::wstring path = wintest::ownExecutablePath();
    return lstrcmpiW(path.substr(path.rfind(L'\\') + 1).c_str(), L"shutdown.exe") == 0;
}

} // namespace

// The helper roles are tried before the cases. The shutdown role comes first because it depends on
// the program's name alone, whatever arguments follow.
int main(int argc, char** argv) {
    if (startedAsShutdown()) return wintest::recordShutdownArguments();
    if (argc == 2 && std::strcmp(argv[1], "claim") == 0) return wintest::claimAsBystander();
    if (argc == 2 && std::strcmp(argv[1], "console") == 0) return wintest::writeToStartingConsole();
    if (argc == 2 && std::strcmp(argv[1], "console-host") == 0) return wintest::hostConsoleBystanders();
    if (argc == 3 && std::strcmp(argv[1], "opened") == 0) {
        int count = 0;
        // The path is taken from the wide command line, since argv could lose characters outside
        // the ANSI code page. The count is checked again because this is a separate parse.
        LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
        return arguments && count == 3 ? wintest::recordOpenedPath(arguments[2]) : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], wintest::kSleepArgument) == 0) {
        Sleep(60000); // ended by the test long before
        return 0;
    }
    for (const Case& entry : kCases)
        if (argc == 2 && std::strcmp(argv[1], entry.name) == 0) {
            // A fresh run for the one case; a single failed check is enough for exit code 1.
            wintest::TestRun run;
            entry.run(run);
            std::printf("%s: %s\n", entry.name, run.failures() ? "FAILED" : "passed");
            return run.failures() ? 1 : 0;
        }
    std::printf("usage: %s CASE, one of:", argc > 0 ? argv[0] : "backendtests");
    for (const Case& entry : kCases)
        std::printf(" %s", entry.name);
    std::printf("\n");
    // No case ran: 2 keeps a wrong call apart from a failed case.
    return 2;
}
