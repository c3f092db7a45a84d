#include "win32input.h"

#include <vector>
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

Status sendText(const std::u32string& characters) {
    std::vector<INPUT> inputs;
    inputs.reserve(characters.size() * 2);
    const auto add = [&inputs](WORD virtualKey, WORD unit) {
        for (bool down : {true, false}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = virtualKey;
            input.ki.wScan = virtualKey ? static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) : unit;
            input.ki.dwFlags = (virtualKey ? 0 : KEYEVENTF_UNICODE) | (down ? 0 : KEYEVENTF_KEYUP);
            inputs.push_back(input);
        }
    };
    for (char32_t c : characters) {
        if (c == U'\n') {
            add(VK_RETURN, 0);
        } else if (c == U'\t') {
            add(VK_TAB, 0);
        } else if (c >= 0x10000) { // a surrogate pair: both halves, the high one first
            add(0, static_cast<WORD>(0xd800 + ((c - 0x10000) >> 10)));
            add(0, static_cast<WORD>(0xdc00 + ((c - 0x10000) & 0x3ff)));
        } else {
            add(0, static_cast<WORD>(c));
        }
    }
    if (inputs.empty()) return Status::Ok;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? Status::Ok : Status::Failed;
}

} // namespace platform::win32
