// Windows virtual-key codes to X KeySyms: what the X11 backend synthesises for the keyboard statements and
// grabs for the hotkeys. Keypad codes stay keypad KeySyms so that "5" is the keypad 5, not the main-row 5.
#pragma once

namespace platform::x11 {

// The KeySym for a virtual-key code; 0 (NoSymbol) when the code has no key on X.
unsigned long KeySymForVirtualKey(int virtualKey);

// The virtual-key code of a KeySym (either letter case; the first code of a key with two); 0 when none.
int VirtualKeyForKeySym(unsigned long keySym);

// Keypad digits and the keypad decimal point produce their character only while NumLock is on.
bool KeySymNeedsNumLock(unsigned long keySym);

} // namespace platform::x11
