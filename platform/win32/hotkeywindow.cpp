#include "hotkeywindow.h"

#include <windows.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"RendavoxilHotkeyWindow";

LRESULT CALLBACK hotkeyWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive while the window is being created or after its owner is gone;
    // the default procedure then handles them.
    auto* owner = reinterpret_cast<HotkeyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner && owner->handleMessage(message, wParam, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = hotkeyWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

} // namespace

HotkeyWindow::~HotkeyWindow() {
    if (!window_) return;
    for (const auto& entry : ids_)
        UnregisterHotKey(window_, entry.first);
    // The procedure must not reach this object any more, even when the window outlives it on another thread.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (!DestroyWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
}

bool HotkeyWindow::ensureWindow() {
    if (window_) return true;
    if (!registerWindowClass()) return false;
    window_ =
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

Status HotkeyWindow::registerKey(int id, int virtualKey, unsigned int modifiers, bool& taken) {
    taken = false;
    if (id < 0 || id > 0xBFFF || virtualKey < 1 || virtualKey > 254) return Status::Failed;
    if (!ensureWindow()) return Status::NotAvailable;
    unregisterKey(id);
    const UINT flags = ((modifiers & kHotkeyCtrl) ? MOD_CONTROL : 0) | ((modifiers & kHotkeyAlt) ? MOD_ALT : 0) |
                       ((modifiers & kHotkeyShift) ? MOD_SHIFT : 0) | ((modifiers & kHotkeyMeta) ? MOD_WIN : 0);
    if (!RegisterHotKey(window_, id, flags, static_cast<UINT>(virtualKey))) {
        taken = GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED;
        return Status::Failed;
    }
    ids_[id] = flags;
    return Status::Ok;
}

Status HotkeyWindow::unregisterKey(int id) {
    if (!window_ || !ids_.erase(id)) return Status::Ok;
    return UnregisterHotKey(window_, id) ? Status::Ok : Status::Failed;
}

bool HotkeyWindow::handleMessage(unsigned int message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message != WM_HOTKEY) return false;
    const int id = static_cast<int>(wParam);
    // Only the modifiers registered count; anything else is swallowed without action.
    const auto registered = ids_.find(id);
    if (registered == ids_.end() || LOWORD(lParam) != registered->second) return true;
    // A copy: the handler may replace itself while it runs.
    const HotkeyHandler handler = handler_;
    if (handler) handler(id);
    return true;
}

} // namespace platform::win32
