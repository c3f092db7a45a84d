// The window's system-wide hotkeys: the clipboard quote rule of Ctrl+W, the digit hotkeys' names and
// codes, and the release of every hotkey when the window goes.
#pragma once

#include <QString>

namespace platform {
class Platform;
}

// The text Ctrl+W runs: a clipboard text that starts with a double quote loses it and everything from
// the last double quote on (only the first one when it is the only one); other texts run as copied.
QString ClipboardScriptText(const QString& clipboardText);

// Ctrl+1 ... Ctrl+9, Ctrl+0 as index 0 ... 9: the digit, the hotkey id and the virtual-key code.
QChar DigitOfHotkeyIndex(int index);
int DigitHotkeyId(int index);

// Releases every hotkey of the window when it is destroyed (a member of the window).
class HotkeyRelease {
public:
    explicit HotkeyRelease(platform::Platform& desktop) : desktop_(desktop) {}
    ~HotkeyRelease();
    HotkeyRelease(const HotkeyRelease&) = delete;
    HotkeyRelease& operator=(const HotkeyRelease&) = delete;

private:
    platform::Platform& desktop_;
};
