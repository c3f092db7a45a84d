// Windows virtual-key codes as the evdev key codes of a US keyboard, for the desktops whose input takes key
// codes (the session's own keyboard layout then says which character a key types, as for a real keyboard).
#pragma once

namespace platform::wayland {

// The evdev code (KEY_A, KEY_KP5, ...) of the key that carries the code's KeySym on a US pc105 keyboard; 0 when
// no key does. Keypad codes stay keypad keys.
int EvdevKeyForVirtualKey(int virtualKey);

} // namespace platform::wayland
