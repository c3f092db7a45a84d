#include "evdevkeys.h"

#include "platform/x11/keysyms.h"

#include <map>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

namespace {

// KeySym to evdev code for every key of the US keymap.
std::map<xkb_keysym_t, int> usKeyCodes() {
    std::map<xkb_keysym_t, int> codes;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return codes;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        // Lower levels first, so that a KeySym a key gives without modifiers wins over one another key shifts to.
        for (xkb_level_index_t level = 0; level < 4; ++level) {
            for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
                for (int i = 0; i < count; ++i)
                    codes.emplace(syms[i], static_cast<int>(code) - 8); // xkb counts 8 above evdev
            }
        }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return codes;
}

} // namespace

int EvdevKeyForVirtualKey(int virtualKey) {
    static const std::map<xkb_keysym_t, int> codes = usKeyCodes();
    const unsigned long keySym = x11::KeySymForVirtualKey(virtualKey);
    if (!keySym) return 0;
    const auto found = codes.find(static_cast<xkb_keysym_t>(keySym));
    return found == codes.end() ? 0 : found->second;
}

} // namespace platform::wayland
