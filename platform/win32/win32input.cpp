#include "win32input.h"

#include <windows.h>

namespace platform::win32 {

namespace {

// Keys of the extended block (arrows and the navigation keys beside them, right-hand modifiers, ...): without
// the flag the system takes them for their keypad twins, and Shift with an arrow would not select.
bool isExtendedKey(int virtualKey) {
    switch (virtualKey) {
    case VK_CANCEL:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_SNAPSHOT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

Status send(INPUT& input) {
    return SendInput(1, &input, sizeof input) == 1 ? Status::Ok : Status::Failed;
}

} // namespace

Status setPointerPosition(int x, int y) {
    return SetCursorPos(x, y) ? Status::Ok : Status::Failed;
}

Status readPointerPosition(int& x, int& y) {
    POINT point{};
    if (!GetCursorPos(&point)) {
        x = y = 0;
        return Status::Failed;
    }
    x = point.x;
    y = point.y;
    return Status::Ok;
}

Status sendMouseButton(MouseButton button, bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    switch (button) {
    case MouseButton::Left:
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        break;
    case MouseButton::Right:
        input.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
        break;
    case MouseButton::Middle:
        input.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
        break;
    }
    return send(input); // at the pointer's current position
}

Status sendKey(int virtualKey, bool down) {
    if (virtualKey < 1 || virtualKey > 254) return Status::Failed;
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    // The scan code too, for programs that read it instead of the virtual key.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (isExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return send(input);
}

} // namespace platform::win32
