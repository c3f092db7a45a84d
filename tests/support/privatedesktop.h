// Desktop tests on an X server of their own: windows of tests that run in parallel can then neither take
// the focus nor move the pointer under them.
#pragma once

// In a test's main, before anything else: re-runs the test under tools/with-desktop.sh (Xvfb, openbox)
// unless it already runs there. Returns only in the process that is on its private server (or when the
// script cannot be started, on the display there is).
void EnsurePrivateDesktop(int argc, char** argv);
