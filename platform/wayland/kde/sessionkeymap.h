// The keyboard layout KWin types with, as it hands it to every client with a keyboard (wl_keyboard.keymap), and
// the keys that type a character with it: KWin's fake input presses keys of that layout and cannot change it, so a
// character the layout has no key for cannot be typed there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct wl_keyboard;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;

namespace platform::wayland::kde {

// The keys for one character: the modifiers to hold (Shift, AltGr), then the key, as evdev codes.
struct CharacterKeys {
    std::vector<std::uint32_t> modifiers;
    std::uint32_t key = 0;
};

class SessionKeymap {
public:
    SessionKeymap();
    ~SessionKeymap();
    SessionKeymap(const SessionKeymap&) = delete;
    SessionKeymap& operator=(const SessionKeymap&) = delete;

    // On the connection's thread: asks the seat for its keyboard, whose first event is the keymap.
    void listen(wl_seat* seat);
    // The keymap in force, from its XKB text; false when the text is no keymap.
    bool take(const char* text);
    bool known() const { return keymap_ != nullptr; }

    // The keys that type c on the layout's first group, with the fewest modifiers; false when no key does. A line
    // break is Return, a tab is Tab.
    bool keysFor(char32_t c, CharacterKeys& keys) const;

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
};

} // namespace platform::wayland::kde
