/*
 * Gives the test cases their failure reports, a message pump, a window that records what it
 * receives, and helpers for processes and files. Waiting goes through pumpUntil, which dispatches
 * the calling thread's messages between two looks at its condition. TestWindow relies on that: its
 * constructor and focus() pump, its procedure stores messages in received_, and find() searches
 * them afterwards. A case can start another process with startProgram and pick up the bytes it
 * left in a file with readFile.
 */
#include "testharness.h"

#include <cstdio>

namespace wintest {

bool TestRun::check(bool ok, const std::string& what, int line) {
    if (!ok) {
        ++failures_;
        std::printf("FAIL line %d: %s\n", line, what.c_str());
        // Flushed at once, so the report is not lost if the program later crashes or is ended.
        std::fflush(stdout);
    }
    return ok;
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        MSG message;
        // The queue is emptied before the condition is asked, since the condition may depend on a
        // message just dispatched. Even a timeout of 0 gets one such round.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        // Wakes for new input or after 10 ms, so that conditions no message announces, such as a
        // file appearing, are still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpFor(int milliseconds) {
    pumpUntil([] { return false; }, milliseconds);
}

TestWindow::TestWindow(const std::wstring& windowClass, const std::wstring& title, DWORD style, RECT place,
                       COLORREF colour, HWND parent, DWORD exStyle)
    : colour_(colour) {
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    description.lpszClassName = windowClass.c_str();
    RegisterClassExW(&description); // a second window of the class finds it registered
    // The last argument reaches the procedure in WM_NCCREATE and ties the window to this object.
    window_ = CreateWindowExW(exStyle, windowClass.c_str(), title.c_str(), style, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent, nullptr,
                              GetModuleHandleW(nullptr), this);
    pumpFor(50);
}

TestWindow::~TestWindow() {
    if (window_) {
        // Cleared first, so that the messages DestroyWindow sends go to the default procedure and
        // not into an object being destroyed.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

const Received* TestWindow::find(UINT message, WPARAM wParam) const {
    for (const Received& entry : received_)
        if (entry.message == message && (wParam == ~WPARAM(0) || entry.wParam == wParam)) return &entry;
    return nullptr;
}

bool TestWindow::focus() {
    SetForegroundWindow(window_);
    SetFocus(window_);
    return pumpUntil([this] { return GetForegroundWindow() == window_ && GetFocus() == window_; });
}

LRESULT CALLBACK TestWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages that arrive before WM_NCCREATE find no object yet and are not recorded.
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    self->received_.push_back({message, wParam, lParam});
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the area as painted; without it WM_PAINT would keep coming and
        // pumpUntil would never empty the queue.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(self->colour_);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

std::string utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error.
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::wstring temporaryFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, path);
    return std::wstring(path, length);
}

std::wstring ownExecutablePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

HANDLE startProgram(const std::wstring& path, const std::wstring& arguments, DWORD flags, const Streams* streams) {
    // Must be a writable buffer, because CreateProcessW may change the command line.
    std::wstring line = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (streams) {
        // With this flag the child gets exactly these handles: a null output means no stream, and
        // input stays null. Handles are inherited only when streams are given.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = streams->output;
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, streams != nullptr, flags, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    // The caller owns this handle and has to close it.
    return process.hProcess;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    // Share mode 0 keeps readers out until the file is closed, so a polling readFile gets nothing
    // rather than half the text.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool done =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return done;
}

std::string readFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

} // namespace wintest
