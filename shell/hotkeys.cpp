#include "shell/hotkeys.h"

#include "platform/platform.h"
#include "shell/hotkeyids.h"

QString ClipboardScriptText(const QString& clipboardText) {
    if (!clipboardText.startsWith(QLatin1Char('"'))) return clipboardText;
    const int last = clipboardText.lastIndexOf(QLatin1Char('"'));
    return last == 0 ? clipboardText.mid(1) : clipboardText.mid(1, last - 1);
}

QChar DigitOfHotkeyIndex(int index) {
    return QLatin1Char(static_cast<char>('0' + (index + 1) % 10));
}

int DigitHotkeyId(int index) {
    return kHotkeyCtrlDigit1 + index;
}

HotkeyRelease::~HotkeyRelease() {
    for (int id = kHotkeyCtrlM; id <= kHotkeyCtrlDigit0; ++id)
        desktop_.hotkeys().unregisterHotkey(id);
}
