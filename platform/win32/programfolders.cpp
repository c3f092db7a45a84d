#include "programfolders.h"

#include "widetext.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace platform::win32 {

namespace {

// The platform layer's paths are UTF-8: every name survives, whatever the ANSI code page.
std::string systemPath(const std::wstring& path) {
    return narrow(path);
}

std::wstring withoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

bool hasStream(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE;
}

// The C stream and the system's standard handle both: the console run writes and reads through the first, and
// the terminal checks ask the second.
void reopenOnConsole(FILE* stream, DWORD which) {
    const bool input = which == STD_INPUT_HANDLE;
    const char* device = input ? "CONIN$" : "CONOUT$";
    if (std::freopen(device, input ? "r" : "w", stream)) {
        SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
        return;
    }
#if defined(__MINGW32__) && !defined(_UCRT)
    // This C runtime may refuse to reopen a stream that was never open, as in a program of the window kind:
    // the stream takes over one made on a handle of the console.
    const HANDLE console = CreateFileA(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return;
    SetStdHandle(which, console);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(console), (input ? _O_RDONLY : 0) | _O_TEXT);
    FILE* opened = descriptor >= 0 ? _fdopen(descriptor, input ? "r" : "w") : nullptr;
    if (opened) *stream = *opened;
#endif
}

} // namespace

std::string executablePath() {
    // Paths may be longer than MAX_PATH: grow the buffer until the name fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return systemPath(std::wstring(buffer.data(), length));
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string runtimeFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    return systemPath(withoutTrailingSeparator(std::wstring(buffer, length)));
}

std::string dataFolder() {
    wchar_t buffer[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    const std::wstring folder = withoutTrailingSeparator(buffer) + L"\\Rendavoxil";
    CreateDirectoryW(folder.c_str(), nullptr); // there already, or reported by those who use it
    return systemPath(folder);
}

bool inputIsTerminal() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // NUL is a character device too; only a console has a console mode.
    return input && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_CHAR &&
           GetConsoleMode(input, &mode);
}

Status setConsoleEcho(bool on) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!inputIsTerminal() || !GetConsoleMode(input, &mode)) return Status::NotAvailable;
    mode = on ? (mode | ENABLE_ECHO_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    return SetConsoleMode(input, mode) ? Status::Ok : Status::Failed;
}

void attachStartingConsole() {
    const bool input = hasStream(STD_INPUT_HANDLE);
    const bool output = hasStream(STD_OUTPUT_HANDLE);
    const bool errors = hasStream(STD_ERROR_HANDLE);
    // A console program has its console already; redirected streams stay where they were sent.
    if ((input && output && errors) || GetConsoleWindow() || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output) reopenOnConsole(stdout, STD_OUTPUT_HANDLE);
    if (!errors) reopenOnConsole(stderr, STD_ERROR_HANDLE);
    if (!input) reopenOnConsole(stdin, STD_INPUT_HANDLE);
}

} // namespace platform::win32
