# The cases of the Windows backend's test program (tests/win32); each runs as the test win32_<case>.
set(WIN32_BACKEND_TEST_CASES processes commands shutdown windows pointer keys hotkeys grab registry tray folders opener
                             instance network
                             recording)
