/*
 * Finds the shell's icon toolbars by their window classes and sends each a row of mouse-move
 * messages. The real pointer stays where it is, because the positions travel only in the messages.
 */
#include "trayarea.h"

#include <windows.h>

#include <vector>

namespace platform::win32 {

namespace {

// A shell that stops answering must not hold up the start of the program.
constexpr UINT kMessageTimeoutMs = 200;

HWND child(HWND parent, const wchar_t* windowClass) {
    // The null check matters: FindWindowExW with a null parent would search the top-level windows
    // instead, so a missing link must end the chain.
    return parent ? FindWindowExW(parent, nullptr, windowClass, nullptr) : nullptr;
}

std::vector<HWND> iconToolbars() {
    std::vector<HWND> toolbars;
    for (HWND tray = FindWindowExW(nullptr, nullptr, L"Shell_TrayWnd", nullptr); tray;
         tray = FindWindowExW(nullptr, tray, L"Shell_TrayWnd", nullptr)) {
        const HWND notify = child(tray, L"TrayNotifyWnd");
        const HWND pager = child(notify, L"SysPager");
        if (const HWND toolbar = child(pager ? pager : notify, L"ToolbarWindow32")) toolbars.push_back(toolbar);
    }
    if (const HWND toolbar = child(FindWindowW(L"NotifyIconOverflowWindow", nullptr), L"ToolbarWindow32"))
        toolbars.push_back(toolbar);
    return toolbars;
}

int sweep(HWND toolbar) {
    RECT rect{};
    if (!GetWindowRect(toolbar, &rect)) return 0;
    const int width = rect.right - rect.left;
    const int middle = (rect.bottom - rect.top) / 2;
    int sent = 0;
    for (int x = 1; x < width; ++x) {
        DWORD_PTR result = 0;
        // Coordinates are relative to the toolbar. The first failure ends its sweep, so a hung
        // toolbar costs about one timeout, not one per pixel.
        if (!SendMessageTimeoutW(toolbar, WM_MOUSEMOVE, 0, MAKELPARAM(x, middle), SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                                 &result))
            break;
        ++sent;
    }
    return sent;
}

} // namespace

int sweepNotificationArea() {
    int sent = 0;
    for (HWND toolbar : iconToolbars())
        sent += sweep(toolbar);
    return sent;
}

} // namespace platform::win32
