// The keyboard layout that the compositor hands its clients with the seat's keyboard (wl_keyboard.keymap), for
// the desktops that type key symbols through their own layout (GNOME): which characters it can type.
#pragma once

#include <cstdint>

struct wl_keyboard;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;

namespace platform::wayland {

class Connection;

class SeatKeymap {
public:
    explicit SeatKeymap(Connection& connection);
    ~SeatKeymap();
    SeatKeymap(const SeatKeymap&) = delete;
    SeatKeymap& operator=(const SeatKeymap&) = delete;

    // Waits up to timeoutMs for the layout (the seat may just have got its keyboard); false when none came.
    bool ready(int timeoutMs);
    // Whether the first layout has keysym on a key's plain, Shift or AltGr level (the first key that has it, as
    // GNOME picks it): what GNOME can type by key symbol.
    bool types(std::uint32_t keysym);

    // For the protocol's listeners, on the connection's thread.
    void capabilities(std::uint32_t capabilities);
    void keymap(int fd, std::uint32_t size);

private:
    Connection& connection_;
    // On the connection's thread.
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

} // namespace platform::wayland
