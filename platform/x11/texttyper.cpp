#include "texttyper.h"

#include "x11display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace platform::x11 {

namespace {

// A client learns of a changed keymap (the spare keys filled, or the keys coming from another device than the
// user's keyboard) by an event, and then reads the keymap and the modifier state anew, as they are when it gets
// to it. Until it has, the modifiers stay as they are and no key is typed: this long.
constexpr auto kKeymapSettle = std::chrono::milliseconds(100);

struct Stroke {
    KeyCode code = 0;
    unsigned int mods = 0; // the real modifiers to lock while the key is typed
};

// The level of type that mods select.
int levelOf(const XkbKeyTypeRec& type, unsigned int mods) {
    mods &= type.mods.mask;
    for (int i = 0; i < type.map_count; ++i)
        if (type.map[i].active && type.map[i].mods.mask == mods) return type.map[i].level;
    return 0;
}

// The modifiers to lock for level of type, the fewest and Lock only where nothing else does, so that with the
// modifiers held down (held) it is that level; false when none are.
bool modsForLevel(const XkbKeyTypeRec& type, int level, unsigned int held, unsigned int& mods) {
    const auto better = [](unsigned int a, unsigned int b) {
        if ((a & LockMask) != (b & LockMask)) return (b & LockMask) != 0;
        return __builtin_popcount(a) < __builtin_popcount(b);
    };
    bool found = false;
    const auto consider = [&](unsigned int candidate) {
        if (levelOf(type, candidate | held) != level) return;
        if (!found || better(candidate, mods)) mods = candidate;
        found = true;
    };
    consider(0);
    for (int i = 0; i < type.map_count; ++i)
        if (type.map[i].active) consider(type.map[i].mods.mask);
    return found;
}

// The keys of the keymap in force, by the character they type in the current group, and the key codes that
// carry no symbol.
struct KeymapIndex {
    std::unordered_map<char32_t, Stroke> strokes;
    std::vector<KeyCode> spares;
};

KeymapIndex indexKeymap(Display* display, int group, unsigned int held) {
    KeymapIndex index;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) return index;
    for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
        const int groups = XkbKeyNumGroups(xkb, code);
        if (groups == 0) {
            index.spares.push_back(static_cast<KeyCode>(code));
            continue;
        }
        const int keyGroup = group % groups; // out-of-range groups wrap, as XKB does by default
        const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, code, keyGroup);
        const int levels = XkbKeyGroupWidth(xkb, code, keyGroup);
        for (int level = 0; level < levels && level < type.num_levels; ++level) {
            const KeySym sym = XkbKeySymEntry(xkb, code, level, keyGroup);
            const char32_t c = sym == XK_Return ? U'\n' : sym == XK_Tab ? U'\t' : xkb_keysym_to_utf32(sym);
            unsigned int mods = 0;
            if (c < 0x20 && c != U'\n' && c != U'\t') continue; // no character, or a control key's
            if (index.strokes.count(c) || !modsForLevel(type, level, held, mods)) continue;
            index.strokes[c] = {static_cast<KeyCode>(code), mods};
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
    return index;
}

// Puts keySym on code at both levels of its first group (one keysym alone would be taken for a letter with an
// upper case), so that no modifier changes what it types; NoSymbol takes every symbol off it.
void mapSpare(Display* display, KeyCode code, KeySym keySym) {
    KeySym both[2] = {keySym, keySym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
}

// The first key that XTest sends after the user's own keyboard makes the X server switch the device behind the
// core keyboard, and it tells the clients so (XkbNewKeyboardNotify). A key without symbols sets that off;
// true when it did.
bool switchedToTypingDevice(Display* display, KeyCode symbolless) {
    int xkbEvent = 0;
    if (!XkbQueryExtension(display, nullptr, &xkbEvent, nullptr, nullptr, nullptr)) return false;
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask, XkbNewKeyboardNotifyMask);
    XTestFakeKeyEvent(display, symbolless, True, CurrentTime);
    XTestFakeKeyEvent(display, symbolless, False, CurrentTime);
    XSync(display, False);
    bool switched = false;
    XEvent event;
    while (XCheckTypedEvent(display, xkbEvent, &event))
        switched = switched || reinterpret_cast<XkbEvent&>(event).any.xkb_type == XkbNewKeyboardNotify;
    return switched;
}

void settle(Display* display) {
    XSync(display, False);
    std::this_thread::sleep_for(kKeymapSettle);
}

} // namespace

TypeResult typeText(ScriptConnection& connection, const std::u32string& characters, char32_t& untyped) {
    untyped = 0;
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) return TypeResult::NoDisplay;
    if (characters.empty()) return TypeResult::Ok;
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    // Keys held down (a keyboarddown("shift") before) still count: a key is typed only at a level they leave it.
    const unsigned int held = state.base_mods | state.latched_mods;
    const KeymapIndex index = indexKeymap(display, state.group, held);
    if (index.spares.empty())
        for (char32_t c : characters)
            if (!index.strokes.count(c)) {
                untyped = c;
                return TypeResult::NoSpareKey;
            }

    bool mustSettle = !index.spares.empty() && switchedToTypingDevice(display, index.spares.back());
    unsigned int locked = state.locked_mods;
    // The characters on no key take the spare keys in the order they come: as many as there are spare keys, then
    // the keys are filled anew for the next ones. The keymap changes before the keys that use it, never while a
    // client may still be reading it.
    std::unordered_map<char32_t, KeyCode> onSpares;
    size_t sparesTaken = 0;
    for (size_t from = 0; from < characters.size();) {
        onSpares.clear();
        size_t to = from;
        for (; to < characters.size(); ++to) {
            const char32_t c = characters[to];
            if (index.strokes.count(c) || onSpares.count(c)) continue;
            if (onSpares.size() == index.spares.size()) break;
            const KeyCode code = index.spares[onSpares.size()];
            mapSpare(display, code, xkb_utf32_to_keysym(c));
            onSpares.emplace(c, code);
        }
        sparesTaken = std::max(sparesTaken, onSpares.size());
        if (mustSettle || !onSpares.empty()) settle(display);
        mustSettle = false;
        for (; from < to; ++from) {
            const char32_t c = characters[from];
            const auto key = index.strokes.find(c);
            const Stroke stroke = key != index.strokes.end() ? key->second : Stroke{onSpares.at(c), locked};
            if (stroke.mods != locked) {
                XkbLockModifiers(display, XkbUseCoreKbd, 0xff, stroke.mods);
                locked = stroke.mods;
            }
            XTestFakeKeyEvent(display, stroke.code, True, CurrentTime);
            XTestFakeKeyEvent(display, stroke.code, False, CurrentTime);
        }
    }
    if (locked != state.locked_mods) XkbLockModifiers(display, XkbUseCoreKbd, 0xff, state.locked_mods);
    for (size_t i = 0; i < sparesTaken; ++i)
        mapSpare(display, index.spares[i], NoSymbol);
    XSync(display, False);
    return TypeResult::Ok;
}

} // namespace platform::x11
