// Desktop tests on an X server of their own: windows of tests that run in parallel can then neither take
// the focus nor move the pointer under them.
#pragma once

// In a test's main, before anything else: re-runs the test under tools/with-desktop.sh (Xvfb, openbox and,
// with tray, a notification area) unless it already runs there. Returns only in the process that is on its
// private server (or when the script cannot be started, on the display there is).
void EnsurePrivateDesktop(int argc, char** argv, bool tray = true);

// QTEST_MAIN for a test that needs an X server of its own.
#define RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(TestObject)                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        EnsurePrivateDesktop(argc, argv);                                                                              \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

// The same on a desktop without a notification area; a test that needs one later starts a tray host itself.
#define RVX_TEST_MAIN_ON_PRIVATE_DESKTOP_WITHOUT_TRAY(TestObject)                                                      \
    int main(int argc, char** argv) {                                                                                  \
        EnsurePrivateDesktop(argc, argv, false);                                                                       \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
