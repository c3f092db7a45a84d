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
    kHotkeyInspectorMouse,  // Ctrl+D while the inspector is open: copy mouse(x,y)
    kHotkeyInspectorWindow, // Ctrl+G while the inspector is open: copy showwindow("class")
};
