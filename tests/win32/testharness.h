// What the Windows backend's test cases share: counted checks, the message loop that runs the test's own windows,
// and a window that paints one colour and records the messages it receives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wintest {

class TestRun {
public:
    bool check(bool ok, const std::string& what, int line);
    template <class A, class B> bool checkEqual(const A& actual, const B& expected, const char* what, int line) {
        if (actual == expected) return true;
        std::ostringstream text;
        text << what << ": got " << actual << ", expected " << expected;
        return check(false, text.str(), line);
    }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

#define CHECK(run, condition) (run).check((condition), #condition, __LINE__)
#define CHECK_EQ(run, actual, expected) (run).checkEqual((actual), (expected), #actual, __LINE__)

// Runs the message loop until done() or the time is up; returns done().
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void pumpFor(int milliseconds);

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    // A window of its own class; colour is what it paints (a COLORREF). With a parent it is a child window.
    TestWindow(const std::wstring& windowClass, const std::wstring& title, DWORD style, RECT place,
               COLORREF colour = RGB(255, 255, 255), HWND parent = nullptr, DWORD exStyle = 0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }
    std::uint64_t id() const { return reinterpret_cast<std::uintptr_t>(window_); }
    const std::vector<Received>& received() const { return received_; }
    void clearReceived() { received_.clear(); }
    // The first message of this kind (and wParam, unless any) since the last clear; nullptr when none came.
    const Received* find(UINT message, WPARAM wParam = ~WPARAM(0)) const;
    // Makes it the foreground window with the keyboard focus; false when that did not happen in time.
    bool focus();

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    COLORREF colour_;
    std::vector<Received> received_;
};

// UTF-16 as the platform layer's UTF-8.
std::string utf8(const std::wstring& text);
std::wstring temporaryFolder();
std::wstring ownExecutablePath();
// Standard streams given to a started program: output and errors go to output (an inheritable handle, or none
// at all when nullptr), and it has no input.
struct Streams {
    HANDLE output = nullptr;
};
// Starts the program at path with these arguments and creation flags; without streams it gets this program's.
// Returns its process handle, nullptr when it did not start.
HANDLE startProgram(const std::wstring& path, const std::wstring& arguments, DWORD flags = 0,
                    const Streams* streams = nullptr);
bool writeFile(const std::wstring& path, const std::string& bytes);
// Empty when the file is not there.
std::string readFile(const std::wstring& path);

} // namespace wintest
