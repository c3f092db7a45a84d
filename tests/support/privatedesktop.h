// Desktop tests on an X server of their own: windows of tests that run in parallel can then neither take
// the focus nor move the pointer under them.
#pragma once

// In a test's main, before anything else: re-runs the test under tools/with-desktop.sh (Xvfb, openbox)
// unless it already runs there. Returns only in the process that is on its private server (or when the
// script cannot be started, on the display there is).
void EnsurePrivateDesktop(int argc, char** argv);

// QTEST_MAIN for a test that needs an X server of its own.
#define RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(TestObject)                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        EnsurePrivateDesktop(argc, argv);                                                                              \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
