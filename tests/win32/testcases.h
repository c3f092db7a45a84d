// The cases of the Windows backend's test program, one per service group; main() runs the one named.
#pragma once

#include "testharness.h"

namespace wintest {

void testProcesses(TestRun& run);
void testCommands(TestRun& run);
void testWindows(TestRun& run);
void testPointer(TestRun& run);
void testKeys(TestRun& run);
void testHotkeys(TestRun& run);
void testGrab(TestRun& run);
void testRegistry(TestRun& run);
void testTray(TestRun& run);

// The argument that makes this program a bystander process that sleeps until it is ended.
constexpr char kSleepArgument[] = "sleep";

} // namespace wintest
