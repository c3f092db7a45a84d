// A Wayland window for the tests of the Wayland desktop: it paints known colours (the left half red, the right
// half blue, a green band along the bottom) and writes every key and button it receives to standard output, one
// line each: "key <keysym name> pressed|released ctrl=0|1 shift=0|1", "button <evdev code> pressed|released
// <x> <y>" (in its own coordinates) and "focus in|out". Arguments: the application id and the title.
#include "xdg-shell-client.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// State shared by the callbacks: main owns the one instance and each listener gets it as its data
// pointer. The protocol objects stay null until the compositor offers them or main creates them,
// and width and height hold the size for the next paint.
struct Window {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int width = 640, height = 480;
    double pointerX = 0, pointerY = 0;
    bool closed = false;
};

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Fills a fresh shared-memory buffer at the current size and commits it. At 640 by 480, rows 460
// to 479 are green, and above them columns 0 to 319 are red and 320 to 639 blue.
void paint(Window& window) {
    const int stride = window.width * 4, size = stride * window.height;
    const int fd = memfd_create("painted", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) std::exit(1);
    auto* pixels = static_cast<std::uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            pixels[y * window.width + x] = y >= window.height - 20 ? 0xFF00FF00u
                                           : x < window.width / 2  ? 0xFFFF0000u
                                                                   : 0xFF0000FFu;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(window.shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, window.width, window.height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and the descriptor was duplicated when the request
    // was queued, so both can go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(window.surface, buffer, 0, 0);
    wl_surface_damage(window.surface, 0, 0, window.width, window.height);
    wl_surface_commit(window.surface);
    say("painted " + std::to_string(window.width) + " " + std::to_string(window.height));
}

// Counts held, latched and locked modifiers. The comparison with 0 matters because xkb returns -1
// for a modifier the keymap lacks; before a keymap arrives the answer is false.
bool active(Window& window, const char* name) {
    return window.state && xkb_state_mod_name_is_active(window.state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// --- pointer ---------------------------------------------------------------------------------------------------
void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto* window = static_cast<Window*>(data);
    // Button events carry no position, so the last one is kept; taking it on entry too gives a
    // click without prior motion the right place.
    window->pointerX = wl_fixed_to_double(x);
    window->pointerY = wl_fixed_to_double(y);
}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    pointerEnter(data, nullptr, 0, nullptr, x, y);
}
// Coordinates lose their fraction: a left press at 100.7, 50.2 is written as "button 272 pressed
// 100 50".
void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto* window = static_cast<Window*>(data);
    say("button " + std::to_string(button) + (state == WL_POINTER_BUTTON_STATE_PRESSED ? " pressed " : " released ") +
        std::to_string(static_cast<int>(window->pointerX)) + " " + std::to_string(static_cast<int>(window->pointerY)));
}
// These events are not reported, but libwayland aborts when an event arrives whose handler is
// null, so the slots are filled.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120};

// --- keyboard --------------------------------------------------------------------------------------------------
void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* window = static_cast<Window*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // A compositor may send a new keymap at any time, so the old state and keymap are
            // released before they are replaced. If the new text does not compile, state becomes
            // null and keys are reported as "?".
            if (window->state) xkb_state_unref(window->state);
            if (window->keymap) xkb_keymap_unref(window->keymap);
            window->keymap = xkb_keymap_new_from_string(window->xkb, static_cast<const char*>(text),
                                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            window->state = window->keymap ? xkb_state_new(window->keymap) : nullptr;
            munmap(text, size);
        }
    }
    close(fd);
}
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    say("focus in");
}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    say("focus out");
}
// Wayland sends evdev codes and xkb counts from 8 higher: Return is 28, looked up as 36, giving
// "key Return pressed ctrl=0 shift=0" and then "typed 0d". The modifiers are those of the last
// keyboardModifiers call.
void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* window = static_cast<Window*>(data);
    char name[64] = "?";
    if (window->state) xkb_keysym_get_name(xkb_state_key_get_one_sym(window->state, key + 8), name, sizeof name);
    say(std::string("key ") + name + (state == WL_KEYBOARD_KEY_STATE_PRESSED ? " pressed" : " released") +
        " ctrl=" + (active(*window, XKB_MOD_NAME_CTRL) ? "1" : "0") +
        " shift=" + (active(*window, XKB_MOD_NAME_SHIFT) ? "1" : "0"));
    // The text a press types, its bytes in hexadecimal ("typed 0d" for Return).
    char text[64] = "";
    // Releases and keys without text, such as Shift alone, write no typed line.
    if (window->state && state == WL_KEYBOARD_KEY_STATE_PRESSED &&
        xkb_state_key_get_utf8(window->state, key + 8, text, sizeof text) > 0) {
        std::string hex;
        for (const char* c = text; *c; ++c) {
            char byte[3];
            // The cast keeps bytes above 7f from being sign-extended where char is signed: é comes
            // out as "c3a9".
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(*c));
            hex += byte;
        }
        say("typed " + hex);
    }
}
void keyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group) {
    auto* window = static_cast<Window*>(data);
    // The compositor works out the modifiers and the group, so the state follows these values and
    // not the single keys.
    if (window->state) xkb_state_update_mask(window->state, depressed, latched, locked, 0, 0, group);
}
void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                                keyboardKey,    keyboardModifiers, keyboardRepeat};

// --- seat, shell, registry ---------------------------------------------------------------------------------------
// The devices come and go with the test's virtual ones.
void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* window = static_cast<Window*>(data);
    // The event gives the full current set, so it is compared with the devices already held: a
    // repeated capability adds no second object, and a vanished one is released and can be created
    // anew.
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER,
               keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !window->pointer) {
        window->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(window->pointer, &kPointerListener, window);
    } else if (!pointer && window->pointer) {
        wl_pointer_release(window->pointer);
        window->pointer = nullptr;
    }
    if (keyboard && !window->keyboard) {
        window->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(window->keyboard, &kKeyboardListener, window);
    } else if (!keyboard && window->keyboard) {
        wl_keyboard_release(window->keyboard);
        window->keyboard = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

// Without the pong the compositor may treat the window as not responding.
void shellPing(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {shellPing};

// The acknowledgement must precede the commit in paint, which then counts as the answer to this
// configure. The size was already stored by toplevelConfigure, whose event comes first.
void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    paint(*static_cast<Window*>(data));
}
const xdg_surface_listener kSurfaceListener = {surfaceConfigure};

// A zero leaves the choice to the client, so that side keeps its value: 800 by 0 turns 640 by 480
// into 800 by 480.
void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* window = static_cast<Window*>(data);
    if (width > 0) window->width = width;
    if (height > 0) window->height = height;
}
void toplevelClose(void* data, xdg_toplevel*) {
    static_cast<Window*>(data)->closed = true;
}
// The two null slots belong to events of later xdg_wm_base versions, which are not sent because
// the shell is bound at version 1.
const xdg_toplevel_listener kToplevelListener = {toplevelConfigure, toplevelClose, nullptr, nullptr};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* window = static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        window->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        window->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        // Added right after the bind, before any further dispatch, so the first capabilities event
        // is not missed.
        wl_seat_add_listener(window->seat, &kSeatListener, window);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        window->shell = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(window->shell, &kShellListener, window);
    }
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {global, globalRemove};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s APP-ID TITLE\n", argv[0]);
        return 2;
    }
    Window window;
    window.display = wl_display_connect(nullptr);
    if (!window.display) return 1;
    wl_registry* registry = wl_display_get_registry(window.display);
    wl_registry_add_listener(registry, &kRegistryListener, &window);
    // Waits until the compositor has announced its globals, so global has filled the pointers
    // checked next. The seat is not required, since the window can be shown without input.
    wl_display_roundtrip(window.display);
    if (!window.compositor || !window.shm || !window.shell) return 1;
    window.surface = wl_compositor_create_surface(window.compositor);
    window.shellSurface = xdg_wm_base_get_xdg_surface(window.shell, window.surface);
    xdg_surface_add_listener(window.shellSurface, &kSurfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
    xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, &window);
    xdg_toplevel_set_app_id(window.toplevel, argv[1]);
    xdg_toplevel_set_title(window.toplevel, argv[2]);
    // This first commit carries no buffer, as xdg-shell demands; it makes the compositor send the
    // first configure, and surfaceConfigure then paints.
    wl_surface_commit(window.surface);
    // Each dispatch blocks until events arrive and runs their callbacks; a close request or a lost
    // connection ends the loop.
    while (!window.closed && wl_display_dispatch(window.display) >= 0) {
    }
    return 0;
}
