// The cases of the Windows backend's test program, one per service group; main() runs the one named.
#pragma once

#include "testharness.h"

namespace wintest {

void testProcesses(TestRun& run);
void testCommands(TestRun& run);
void testShutdown(TestRun& run);
void testWindows(TestRun& run);
void testPointer(TestRun& run);
void testKeys(TestRun& run);
void testRecording(TestRun& run);
void testHotkeys(TestRun& run);
void testGrab(TestRun& run);
void testRegistry(TestRun& run);
void testTray(TestRun& run);
void testFolders(TestRun& run);
void testOpener(TestRun& run);
void testInstance(TestRun& run);
void testNetwork(TestRun& run);

// The argument that makes this program a bystander process that sleeps until it is ended.
constexpr char kSleepArgument[] = "sleep";

// Under the name shutdown.exe this program stands in for the system's: it writes its arguments to this file in
// the temporary folder and ends.
constexpr wchar_t kShutdownRecord[] = L"rvx-shutdown-arguments.txt";
int recordShutdownArguments();

// Bystander roles: "claim" takes the window instance, writes the result and holds it; "opened PATH" is the
// program of the test's file type and writes the path it was given.
int claimAsBystander();
int recordOpenedPath(const std::wstring& path);
// "console" takes the console it was started from, as a console run does, and writes "out" to its output and
// "err" to its errors; "console-host", in a console of its own, starts it with its streams sent to a file and
// with none, and records what its console then shows.
int writeToStartingConsole();
int hostConsoleBystanders();

} // namespace wintest
