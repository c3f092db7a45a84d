// Input on wlroots compositors: a virtual pointer (zwlr_virtual_pointer_v1) and a virtual keyboard
// (zwp_virtual_keyboard_v1) with the program's own keymap, both made on first use and kept, and the pointer's
// position as the last one the program set (no protocol tells where the pointer is). Text is typed with keymaps
// made for it, a key for each of its characters, and the program's keymap is given back afterwards.
#pragma once

#include "platform/platform.h"

#include <mutex>

struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform::wayland {

class Connection;

class VirtualInput final : public Input, public Pointer {
public:
    // desktop names the desktop in the reasons it gives.
    VirtualInput(Connection& connection, const std::string& desktop);
    ~VirtualInput() override;

    Result movePointer(int x, int y) override;
    Result mouseButton(MouseButton button, bool down) override;
    Result key(int virtualKey, bool down) override;
    Result typeText(const std::string& utf8) override;
    Result pointerPosition(int& x, int& y) override;

private:
    bool readyPointer();  // on the connection's thread
    bool readyKeyboard(); // on the connection's thread
    bool uploadKeymap(xkb_keymap* keymap);
    Result noKeyboard() const;
    void sendModifiers(bool numLockForEvent);
    Result noPointer() const;

    Connection& connection_;
    std::string desktop_;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;

    std::mutex positionMutex_;
    bool moved_ = false;
    int x_ = 0, y_ = 0;
};

} // namespace platform::wayland
