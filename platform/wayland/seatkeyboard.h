// The seat's keyboard as the compositor hands it to the program (a seat of the program's own): whether the seat
// has one, the keyboard layout that comes with it (for the desktops that type key symbols through their own
// layout, GNOME), and the keyboard focus that the program's own surfaces get.
#pragma once

#include <cstdint>
#include <functional>

struct wl_keyboard;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;

namespace platform::wayland {

class Connection;

class SeatKeyboard {
public:
    explicit SeatKeyboard(Connection& connection);
    ~SeatKeyboard();
    SeatKeyboard(const SeatKeyboard&) = delete;
    SeatKeyboard& operator=(const SeatKeyboard&) = delete;

    // Whether the seat has a keyboard now (any thread).
    bool present();
    // Waits up to timeoutMs for the layout (the seat may just have got its keyboard); false when none came.
    bool ready(int timeoutMs);
    // Whether the first layout has keysym on a key's plain, Shift or AltGr level (the first key that has it, as
    // GNOME picks it): what GNOME can type by key symbol.
    bool types(std::uint32_t keysym);

    // On the connection's thread: the seat, for devices of its own (a data device), null when there is none.
    wl_seat* seat() const { return seat_; }
    // On the connection's thread: told when a surface gets the keyboard focus (with the serial the focus brings)
    // and when it loses it (serial 0).
    using FocusListener = std::function<void(wl_surface* surface, bool entered, std::uint32_t serial)>;
    void setFocusListener(FocusListener listener) { focusListener_ = std::move(listener); }

    // For the protocol's listeners, on the connection's thread.
    void capabilities(std::uint32_t capabilities);
    void keymap(int fd, std::uint32_t size);
    void focus(wl_surface* surface, bool entered, std::uint32_t serial);

private:
    Connection& connection_;
    // On the connection's thread.
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    FocusListener focusListener_;
};

} // namespace platform::wayland
