#include "virtualinput.h"

#include "platform/typedtext.h"
#include "platform/wayland/evdevbutton.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/x11/keysyms.h"

#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <linux/input-event-codes.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

namespace {

// A new device changes what the seat can do, and the clients bind their pointer or keyboard again: events sent
// before they have done so are lost.
constexpr auto kNewDeviceSettles = std::chrono::milliseconds(150);

// The keymap the virtual keyboard uploads: the program's own, whatever the user's layout, so that a virtual-key
// code always means the same key.
const xkb_rule_names kKeymapNames = {"evdev", "pc105", "us", "", ""};

// The xkb key code whose key carries the keysym on some level of the first layout; 0 when none does.
xkb_keycode_t keycodeFor(xkb_keymap* keymap, xkb_keysym_t keysym) {
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
            if (std::find(syms, syms + count, keysym) != syms + count) return code;
        }
    }
    return 0;
}

// A keymap with one key for each character of a text, the character at the key's only level.
class TypingKeymap {
public:
    static constexpr size_t kMaxKeys = 255 - 8;

    // false when the keymap is full and c is not on it.
    bool add(char32_t c) {
        if (codes_.count(c)) return true;
        if (symbols_.size() == kMaxKeys) return false;
        const xkb_keysym_t sym = c == U'\n' ? XKB_KEY_Return : c == U'\t' ? XKB_KEY_Tab : xkb_utf32_to_keysym(c);
        codes_[c] = static_cast<std::uint32_t>(symbols_.size() + 9);
        symbols_.push_back(sym);
        return true;
    }

    // The protocol counts evdev codes, 8 below xkb's.
    std::uint32_t evdevCode(char32_t c) const { return codes_.at(c) - 8; }

    xkb_keymap* compile(xkb_context* context) const {
        std::string text = "xkb_keymap {\nxkb_keycodes \"rendavoxil\" {\nminimum = 8;\nmaximum = 255;\n";
        for (size_t i = 0; i < symbols_.size(); ++i)
            text += "<K" + std::to_string(i) + "> = " + std::to_string(i + 9) + ";\n";
        text += "};\nxkb_types \"rendavoxil\" { include \"complete\" };\n"
                "xkb_compatibility \"rendavoxil\" { include \"complete\" };\nxkb_symbols \"rendavoxil\" {\n";
        char name[64];
        for (size_t i = 0; i < symbols_.size(); ++i) {
            if (xkb_keysym_get_name(symbols_[i], name, sizeof name) < 0) return nullptr;
            text += "key <K" + std::to_string(i) + "> { [ " + name + " ] };\n";
        }
        text += "};\n};\n";
        return xkb_keymap_new_from_string(context, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
    }

private:
    std::unordered_map<char32_t, std::uint32_t> codes_;
    std::vector<xkb_keysym_t> symbols_;
};

} // namespace

VirtualInput::VirtualInput(Connection& connection, const std::string& desktop)
    : connection_(connection), desktop_(desktop) {
    connection_.call([this] {
        pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            connection_.bind(&zwlr_virtual_pointer_manager_v1_interface, 2));
        keyboardManager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            connection_.bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    });
}

VirtualInput::~VirtualInput() {
    connection_.call([this] {
        if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
        if (keyboard_) zwp_virtual_keyboard_v1_destroy(keyboard_);
        if (pointerManager_) zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
        if (keyboardManager_) zwp_virtual_keyboard_manager_v1_destroy(keyboardManager_);
        connection_.flush();
    });
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

Result VirtualInput::noPointer() const {
    return Result::unavailable(
        UnavailableText(Service::Input, desktop_, "合成器不提供虚拟鼠标(zwlr_virtual_pointer_v1)"));
}

bool VirtualInput::readyPointer() {
    if (pointer_) return true;
    if (!pointerManager_ || !connection_.seat()) return false;
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, connection_.seat());
    connection_.flush();
    std::this_thread::sleep_for(kNewDeviceSettles);
    return true;
}

bool VirtualInput::readyKeyboard() {
    if (keyboard_) return true;
    if (!keyboardManager_ || !connection_.seat()) return false;
    if (!context_) context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_ && !keymap_) keymap_ = xkb_keymap_new_from_names(context_, &kKeymapNames, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap_) return false;
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, connection_.seat());
    if (!uploadKeymap(keymap_)) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        keyboard_ = nullptr;
        return false;
    }
    state_ = xkb_state_new(keymap_);
    connection_.flush();
    std::this_thread::sleep_for(kNewDeviceSettles);
    return true;
}

// The keymap goes to the compositor as its text in shared memory; the compositor hands it on to the clients with
// the focus before the keys that follow.
bool VirtualInput::uploadKeymap(xkb_keymap* keymap) {
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (!text) return false;
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("rendavoxil-keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    if (fd >= 0) close(fd);
    return written;
}

Result VirtualInput::noKeyboard() const {
    return Result::unavailable(
        UnavailableText(Service::Input, desktop_, "合成器不提供虚拟键盘(zwp_virtual_keyboard_v1)"));
}

Result VirtualInput::movePointer(int x, int y) {
    bool made = false;
    if (!connection_.call([&] {
            if (!readyPointer()) return;
            const Layout layout = LayoutOf(connection_.outputs());
            // Held at the edge of the layout, as a pointer is; the protocol counts from the layout's corner.
            x = std::clamp(x, layout.x, layout.x + std::max(layout.width, 1) - 1);
            y = std::clamp(y, layout.y, layout.y + std::max(layout.height, 1) - 1);
            zwlr_virtual_pointer_v1_motion_absolute(
                pointer_, Connection::now(), static_cast<std::uint32_t>(x - layout.x),
                static_cast<std::uint32_t>(y - layout.y), static_cast<std::uint32_t>(std::max(layout.width, 1)),
                static_cast<std::uint32_t>(std::max(layout.height, 1)));
            zwlr_virtual_pointer_v1_frame(pointer_);
            connection_.flush();
            made = true;
        }))
        return ConnectionGone(Service::Input, desktop_);
    if (!made) return noPointer();
    std::lock_guard<std::mutex> lock(positionMutex_);
    moved_ = true;
    x_ = x;
    y_ = y;
    return Result::success();
}

Result VirtualInput::mouseButton(MouseButton button, bool down) {
    bool made = false;
    if (!connection_.call([&] {
            if (!readyPointer()) return;
            zwlr_virtual_pointer_v1_button(pointer_, Connection::now(), EvdevButton(button),
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer_);
            connection_.flush();
            made = true;
        }))
        return ConnectionGone(Service::Input, desktop_);
    if (!made) return noPointer();
    return Result::success();
}

// wlroots takes the modifier state of a virtual keyboard from what it is told, not from its keys: the state the
// keys made is sent after each of them.
void VirtualInput::sendModifiers(bool numLockForEvent) {
    std::uint32_t locked = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED);
    if (numLockForEvent) {
        const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_NUM);
        if (numLock != XKB_MOD_INVALID) locked |= 1u << numLock;
    }
    zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED), locked,
                                      xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
}

Result VirtualInput::key(int virtualKey, bool down) {
    const unsigned long keysym = x11::KeySymForVirtualKey(virtualKey);
    if (!keysym) return Result::failure();
    enum { Sent, NoKeyboard, NoKey } outcome = NoKeyboard;
    if (!connection_.call([&] {
            if (!readyKeyboard()) return;
            const xkb_keycode_t code = keycodeFor(keymap_, static_cast<xkb_keysym_t>(keysym));
            if (!code) {
                outcome = NoKey;
                return;
            }
            // Keypad digits type their digit whatever the NumLock state, as a keypad virtual key does on
            // Windows: NumLock is locked for the event only.
            const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_NUM);
            const bool lockNumLock = x11::KeySymNeedsNumLock(keysym) && numLock != XKB_MOD_INVALID &&
                                     !xkb_state_mod_index_is_active(state_, numLock, XKB_STATE_MODS_LOCKED);
            if (lockNumLock) sendModifiers(true);
            // The protocol counts evdev codes, 8 below xkb's.
            zwp_virtual_keyboard_v1_key(keyboard_, Connection::now(), code - 8,
                                        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
            xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
            sendModifiers(false);
            connection_.flush();
            outcome = Sent;
        }))
        return ConnectionGone(Service::Input, desktop_);
    switch (outcome) {
    case Sent:
        return Result::success();
    case NoKey:
        return Result::failure();
    case NoKeyboard:
        break;
    }
    return noKeyboard();
}

Result VirtualInput::typeText(const std::string& utf8) {
    const std::u32string characters = TypedCharacters(utf8);
    const std::string untypable = UntypableReason(characters);
    if (!untypable.empty()) return Result::failure(untypable);
    enum { Typed, NoKeyboard, NoKeymap } outcome = NoKeyboard;
    if (!connection_.call([&] {
            if (!readyKeyboard()) return;
            bool typedAll = true;
            // A keymap for as many characters as key codes reach X clients too (Xwayland's end at 255), then
            // the next one for the characters after them.
            for (size_t from = 0; from < characters.size();) {
                TypingKeymap typing;
                size_t to = from;
                while (to < characters.size() && typing.add(characters[to]))
                    ++to;
                xkb_keymap* keymap = typing.compile(context_);
                const bool uploaded = keymap && uploadKeymap(keymap);
                if (keymap) xkb_keymap_unref(keymap);
                if (!uploaded) {
                    typedAll = false;
                    break;
                }
                zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0); // keys of one level: nothing to shift
                for (; from < to; ++from) {
                    const std::uint32_t code = typing.evdevCode(characters[from]);
                    zwp_virtual_keyboard_v1_key(keyboard_, Connection::now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
                    zwp_virtual_keyboard_v1_key(keyboard_, Connection::now(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
                }
            }
            // The program's keymap back, with the modifiers its keys hold.
            const bool restored = uploadKeymap(keymap_);
            outcome = typedAll && restored ? Typed : NoKeymap;
            sendModifiers(false);
            connection_.flush();
        }))
        return ConnectionGone(Service::Input, desktop_);
    switch (outcome) {
    case Typed:
        return Result::success();
    case NoKeymap:
        return Result::failure("无法为这些文字生成键盘布局");
    case NoKeyboard:
        break;
    }
    return noKeyboard();
}

Result VirtualInput::pointerPosition(int& x, int& y) {
    std::lock_guard<std::mutex> lock(positionMutex_);
    x = x_;
    y = y_;
    if (moved_) return Result::success();
    return Result::unavailable(UnavailableText(Service::Pointer, desktop_,
                                               "Wayland 不告诉程序鼠标在哪里，本程序只知道它自己上次把鼠标移到的位置，"
                                               "而它还没有移动过鼠标"));
}

} // namespace platform::wayland
