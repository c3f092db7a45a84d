// Input on KWin through its fake input device (org_kde_kwin_fake_input): the pointer moved to screen positions,
// buttons and keys by evdev code (KWin works out the modifiers and what each key types), on a connection of its
// own that is kept for the program's life, since the seat has the device only while it is there. KWin offers the
// device only to programs whose desktop entry asks for it (kwinpermission.h); the key states
// (org_kde_kwin_keystate) say whether NumLock and CapsLock are on. Text is typed with the keys of the session's
// layout (sessionkeymap.h), which the device cannot change.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <mutex>

struct org_kde_kwin_fake_input;
struct org_kde_kwin_keystate;

namespace platform::wayland {
class Connection;
}

namespace platform::wayland::kde {

class SessionKeymap;

class KWinFakeInput final : public Input {
public:
    // desktop names the desktop in the reasons it gives, refusedWhy says what became of the program's desktop
    // entry when KWin refuses all the same, and entryJustWritten that KWin may not have read it yet.
    KWinFakeInput(const std::string& desktop, const std::string& refusedWhy, bool entryJustWritten);
    ~KWinFakeInput() override;

    Result movePointer(int x, int y) override;
    Result mouseButton(MouseButton button, bool down) override;
    Result key(int virtualKey, bool down) override;
    Result typeText(const std::string& utf8) override;

    // From the key states' listener, on the connection's thread.
    void keyStateChanged(std::uint32_t key, std::uint32_t state);

private:
    // Connects and takes the device on first use; NotAvailable, with why, when KWin does not offer it.
    Result ready();
    void tap(std::uint32_t key); // on the connection's thread
    Result gone() const;

    std::string desktop_;
    std::string refusedWhy_;
    bool waitForEntry_;
    std::mutex mutex_; // around ready()
    std::unique_ptr<Connection> connection_;
    org_kde_kwin_fake_input* device_ = nullptr;
    std::uint32_t version_ = 0;
    org_kde_kwin_keystate* keyState_ = nullptr;
    // On the connection's thread.
    bool numLockKnown_ = false;
    bool numLockOn_ = false;
    bool capsLockOn_ = false;
    std::unique_ptr<SessionKeymap> keymap_;
};

} // namespace platform::wayland::kde
