// Identifiers of the program's system-wide hotkeys (Ctrl + key).
#pragma once

enum HotkeyId {
    kHotkeyCtrlM = 1,
    kHotkeyCtrlQ,
    kHotkeyCtrlE,
    kHotkeyCtrlW,
    kHotkeyCtrlK,
    kHotkeyCtrlT,
    kHotkeyCtrlDigit1, // Ctrl+1 ... Ctrl+9 follow in order, then Ctrl+0
    kHotkeyCtrlDigit0 = kHotkeyCtrlDigit1 + 9,
};
