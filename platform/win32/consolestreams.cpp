// The standard streams of a console run: a console window takes and gives UTF-16 through the console calls, a
// redirected stream UTF-8 bytes.
#include "platform/startingconsole.h"

#include "widetext.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

// The handle of a standard stream when it is a console window (a console mode answers only there).
HANDLE consoleWindowHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (!handle || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR) return nullptr;
    return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

std::vector<std::string> processArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

bool writeConsoleWindow(ConsoleStream stream, const std::string& utf8) {
    const bool output = stream == ConsoleStream::Output;
    const HANDLE console = consoleWindowHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (!console) return false;
    std::fflush(output ? stdout : stderr); // what went through the C stream before comes first
    const std::wstring text = win32::widen(utf8);
    // The console takes a limited amount per call.
    constexpr size_t kChunk = 8192;
    for (size_t at = 0; at < text.size(); at += kChunk) {
        const auto length = static_cast<DWORD>(std::min(kChunk, text.size() - at));
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, length, &written, nullptr)) break;
    }
    return true;
}

bool readConsoleWindowLine(std::string& utf8, bool& ended) {
    const HANDLE console = consoleWindowHandle(STD_INPUT_HANDLE);
    if (!console) return false;
    std::wstring line;
    ended = false;
    for (;;) {
        wchar_t buffer[256];
        DWORD got = 0;
        if (!ReadConsoleW(console, buffer, 256, &got, nullptr) || got == 0) {
            ended = line.empty();
            break;
        }
        line.append(buffer, got);
        if (!line.empty() && line.back() == L'\n') break;
    }
    // Ctrl+Z at the start of a line is the end of the input, as for a redirected file.
    if (!line.empty() && line.front() == L'\x1a') {
        ended = true;
        line.clear();
    }
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
        line.pop_back();
    utf8 = win32::narrow(line);
    return true;
}

bool redirectedStreamsAreUtf8() {
    return true;
}

} // namespace platform
