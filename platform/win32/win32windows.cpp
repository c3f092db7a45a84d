#include "win32windows.h"

#include "widetext.h"

#include <windows.h>

#include <cstdint>

namespace platform::win32 {

namespace {

HWND handleOf(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// The system lets only the foreground process hand the foreground on. A script usually runs while another
// program has it, so this thread briefly shares the input state of the foreground window's thread.
bool bringToForeground(HWND window) {
    if (SetForegroundWindow(window)) return true;
    const DWORD ownThread = GetCurrentThreadId();
    const HWND foreground = GetForegroundWindow();
    const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached =
        foregroundThread && foregroundThread != ownThread && AttachThreadInput(ownThread, foregroundThread, TRUE);
    BringWindowToTop(window);
    const bool done = SetForegroundWindow(window) != 0;
    if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
    return done;
}

} // namespace

WindowId findWindowByClassOrTitle(const std::string& classOrTitle) {
    const std::wstring name = widen(classOrTitle);
    if (name.empty()) return 0;
    HWND window = FindWindowW(name.c_str(), nullptr);
    if (!window) window = FindWindowW(nullptr, name.c_str());
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

Status activateWindow(WindowId id) {
    const HWND window = handleOf(id);
    if (!id || !IsWindow(window)) return Status::Failed;
    // A maximised window stays maximised; a minimised one comes back as it was before.
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    bringToForeground(window);
    return Status::Ok;
}

Status clientOrigin(WindowId id, int& x, int& y) {
    x = y = 0;
    const HWND window = handleOf(id);
    POINT origin{0, 0};
    if (!id || !IsWindow(window) || !ClientToScreen(window, &origin)) return Status::Failed;
    x = origin.x;
    y = origin.y;
    return Status::Ok;
}

Status windowAtPoint(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    const HWND child = WindowFromPoint(POINT{x, y});
    const HWND window = child ? GetAncestor(child, GA_ROOT) : nullptr;
    if (!window) return Status::Failed;
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    out.id = static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
    out.windowClass = narrow(className);
    out.title = narrow(title);
    return clientOrigin(out.id, out.clientX, out.clientY);
}

} // namespace platform::win32
