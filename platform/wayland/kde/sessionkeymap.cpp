#include "sessionkeymap.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland::kde {

namespace {

void onKeymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The text ends with its NUL within size; a keymap that does not is refused by the parser's length.
            static_cast<SessionKeymap*>(data)->take(static_cast<const char*>(text));
            munmap(text, size);
        }
    }
    close(fd);
}
void onEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void onLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
void onKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void onModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void onRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener kKeyboardListener = {onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeat};

bool carries(xkb_keymap* keymap, xkb_keycode_t code, xkb_keysym_t keysym) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 1 && syms[0] == keysym;
}

// The key (xkb code) that carries keysym at its first level, preferred where a keyboard has it; 0 when none does.
xkb_keycode_t keyWith(xkb_keymap* keymap, xkb_keysym_t keysym, xkb_keycode_t preferred) {
    if (carries(keymap, preferred, keysym)) return preferred;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code)
        if (carries(keymap, code, keysym)) return code;
    return 0;
}

} // namespace

SessionKeymap::SessionKeymap() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

SessionKeymap::~SessionKeymap() {
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

void SessionKeymap::listen(wl_seat* seat) {
    if (keyboard_ || !seat) return;
    keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
}

bool SessionKeymap::take(const char* text) {
    if (!context_) return false;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(context_, text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return false;
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap; // a layout switched meanwhile comes as a new keymap
    return true;
}

bool SessionKeymap::keysFor(char32_t c, CharacterKeys& keys) const {
    keys = CharacterKeys();
    if (c == U'\n' || c == U'\t') {
        keys.key = c == U'\n' ? KEY_ENTER : KEY_TAB;
        return true;
    }
    if (!keymap_) return false;
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(static_cast<std::uint32_t>(c));
    if (keysym == XKB_KEY_NoSymbol) return false;
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_index_t levelThree = xkb_keymap_mod_get_index(keymap_, "Mod5"); // AltGr's, in the usual layouts
    // The modifiers that may be held, each with the key that gives it.
    const std::uint32_t shiftKey = KEY_LEFTSHIFT;
    // The right Alt key, rather than the keymaps' key without a place on the keyboard.
    const xkb_keycode_t altGr = keyWith(keymap_, XKB_KEY_ISO_Level3_Shift, KEY_RIGHTALT + 8);
    int bestCount = 3;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_); ++code) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms) != 1 || syms[0] != keysym) continue;
            xkb_mod_mask_t masks[8];
            const std::size_t count = xkb_keymap_key_get_mods_for_level(keymap_, code, 0, level, masks, 8);
            for (std::size_t i = 0; i < count; ++i) {
                std::vector<std::uint32_t> modifiers;
                xkb_mod_mask_t left = masks[i];
                if (shift != XKB_MOD_INVALID && (left & (1u << shift))) {
                    modifiers.push_back(shiftKey);
                    left &= ~(1u << shift);
                }
                if (levelThree != XKB_MOD_INVALID && altGr && (left & (1u << levelThree))) {
                    modifiers.push_back(altGr - 8); // evdev counts 8 below xkb
                    left &= ~(1u << levelThree);
                }
                if (left != 0 || static_cast<int>(modifiers.size()) >= bestCount) continue; // other modifiers
                bestCount = static_cast<int>(modifiers.size());
                keys.modifiers = modifiers;
                keys.key = code - 8;
            }
        }
    }
    return keys.key != 0;
}

} // namespace platform::wayland::kde
