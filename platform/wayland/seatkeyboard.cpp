/*
 * Binds a wl_seat of its own and keeps track of the keyboard and layout that come with it.
 * Compositor events reach the free callbacks, which turn the data pointer back into the object and
 * call capabilities, keymap or focus. present, ready and types read the results inside
 * connection_.call, since those fields belong to the connection's thread. types answers false
 * until a keymap has arrived, so ready comes first.
 */
#include "seatkeyboard.h"

#include "platform/wayland/waylandconnection.h"

#include <chrono>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

namespace {

SeatKeyboard* self(void* data) {
    return static_cast<SeatKeyboard*>(data);
}

void onCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    self(data)->capabilities(capabilities);
}
void onSeatName(void*, wl_seat*, const char*) {}
// libwayland picks the entry by event number and aborts on a null one, so events of no interest
// still need an empty function.
const wl_seat_listener kSeatListener = {onCapabilities, onSeatName};

void onKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    // The descriptor belongs to the receiver, so it has to be closed even when the format is not
    // read.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
        self(data)->keymap(fd, size);
    else
        close(fd);
}
void onEnter(void* data, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*) {
    self(data)->focus(surface, true, serial);
}
void onLeave(void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
    self(data)->focus(surface, false, 0);
}
void onKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {onKeymap, onEnter, onLeave, onKey, onModifiers, onRepeat};

} // namespace

SeatKeyboard::SeatKeyboard(Connection& connection) : connection_(connection) {
    connection_.call([this] {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // Version 5 is the first that has wl_seat.release, which the destructor sends.
        seat_ = static_cast<wl_seat*>(connection_.bind(&wl_seat_interface, 5)); // a seat of its own, for its listener
        if (seat_) wl_seat_add_listener(seat_, &kSeatListener, this);
        connection_.flush();
    });
}

SeatKeyboard::~SeatKeyboard() {
    connection_.call([this] {
        if (keyboard_) wl_keyboard_release(keyboard_);
        if (seat_) wl_seat_release(seat_);
        connection_.flush();
    });
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

void SeatKeyboard::capabilities(std::uint32_t capabilities) {
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    // The event carries the whole set each time: pointer and keyboard (1 | 2 = 3) followed by
    // pointer alone (1) releases the keyboard, while 3 twice in a row changes nothing.
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!keyboard && keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
    }
}

void SeatKeyboard::keymap(int fd, std::uint32_t size) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, so this one close serves the failure path as well.
    close(fd);
    if (text == MAP_FAILED || !context_) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(context_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) return;
    // The old layout goes only once the new one has compiled; a bad keymap leaves it in use.
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
}

void SeatKeyboard::focus(wl_surface* surface, bool entered, std::uint32_t serial) {
    if (focusListener_) focusListener_(surface, entered, serial);
}

bool SeatKeyboard::present() {
    bool keyboard = false;
    connection_.call([&] {
        connection_.roundtrip();
        keyboard = keyboard_ != nullptr;
    });
    return keyboard;
}

bool SeatKeyboard::ready(int timeoutMs) {
    bool known = false;
    // A roundtrip may bring just the capabilities, whose handler then asks for the keyboard, so
    // the keymap can need a later turn. Only the sleeps count: timeoutMs 50 looks at 0, 20, 40 and
    // 60, and 0 looks once.
    for (int waited = 0;; waited += 20) {
        if (!connection_.call([&] {
                connection_.roundtrip();
                known = keymap_ != nullptr;
            }))
            return false;
        if (known || waited >= timeoutMs) return known;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SeatKeyboard::types(std::uint32_t keysym) {
    bool typed = false;
    connection_.call([&] {
        if (!keymap_) return;
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code < xkb_keymap_max_keycode(keymap_); ++code) {
            if (xkb_keymap_num_layouts_for_key(keymap_, code) < 1) continue;
            const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, code, 0);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms);
                for (int i = 0; i < count; ++i)
                    if (syms[i] == keysym) {
                        // The first hit ends the search whatever its level: a symbol found on
                        // level 3 gives false even if a later key has it on level 0.
                        typed = level <= 2; // GNOME holds Shift or AltGr for these, nothing for higher ones
                        return;
                    }
            }
        }
    });
    return typed;
}

} // namespace platform::wayland
