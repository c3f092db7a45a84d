#include "remoteinput.h"

#include "platform/typedtext.h"
#include "platform/wayland/evdevkeys.h"
#include "platform/wayland/seatkeyboard.h"
#include "platform/x11/keysyms.h"

#include <chrono>
#include <linux/input-event-codes.h>
#include <thread>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland::gnome {

RemoteInput::RemoteInput(std::unique_ptr<RemoteSession> session, NumLockState numLock, SeatKeyboard& layout)
    : session_(std::move(session)), numLock_(std::move(numLock)), layout_(layout) {}

RemoteInput::~RemoteInput() = default;

void RemoteInput::endRun() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (session_->isOpen() && session_->asksUser()) session_->close();
}

bool RemoteInput::openWithoutAsking() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (session_->isOpen()) return true;
    return !session_->asksUser() && ready().ok();
}

Result RemoteInput::ready() {
    if (session_->isOpen()) return Result::success();
    const Result opened = session_->open();
    if (!opened.ok()) return opened;
    // A seat without a pointer or keyboard gets them with their first events, which no window receives: a
    // motion of nothing, and a tap of the key that no keyboard layout gives a symbol (a window that sees it
    // ignores it); then a moment for the windows to take the new devices.
    session_->nudge();
    session_->key(KEY_UNKNOWN, true);
    session_->key(KEY_UNKNOWN, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Result::success();
}

Result RemoteInput::send(const std::function<bool(RemoteSession&)>& send) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Result opened = ready();
        if (!opened.ok()) return opened;
        if (send(*session_)) return Result::success();
        session_->close(); // the desktop ended it (the user stopped sharing, the shell restarted)
    }
    return Result::failure();
}

Result RemoteInput::movePointer(int x, int y) {
    return send([x, y](RemoteSession& session) { return session.motionAbsolute(x, y); });
}

Result RemoteInput::mouseButton(MouseButton button, bool down) {
    const int code = button == MouseButton::Left ? BTN_LEFT : button == MouseButton::Middle ? BTN_MIDDLE : BTN_RIGHT;
    return send([code, down](RemoteSession& session) { return session.button(code, down); });
}

Result RemoteInput::key(int virtualKey, bool down) {
    const int code = EvdevKeyForVirtualKey(virtualKey);
    if (!code) return Result::failure();
    // Keypad digits type their digit whatever the NumLock state, as a keypad virtual key does on Windows: the
    // desktop takes its lock state from the key events, so NumLock is tapped on for the event and off again.
    const bool lockNumLock =
        x11::KeySymNeedsNumLock(x11::KeySymForVirtualKey(virtualKey)) && numLock_ && numLock_() == 0;
    return send([code, down, lockNumLock](RemoteSession& session) {
        const auto tapNumLock = [&session] {
            return session.key(KEY_NUMLOCK, true) && session.key(KEY_NUMLOCK, false);
        };
        if (lockNumLock && !tapNumLock()) return false;
        const bool sent = session.key(code, down);
        return lockNumLock ? tapNumLock() && sent : sent;
    });
}

Result RemoteInput::typeText(const std::string& utf8) {
    const std::u32string characters = TypedCharacters(utf8);
    const std::string untypable = UntypableReason(characters);
    if (!untypable.empty()) return Result::failure(untypable);
    std::vector<std::uint32_t> keysyms;
    for (const char32_t c : characters)
        keysyms.push_back(c == U'\n' ? XKB_KEY_Return : c == U'\t' ? XKB_KEY_Tab : xkb_utf32_to_keysym(c));
    std::lock_guard<std::mutex> lock(mutex_);
    const Result opened = ready();
    if (!opened.ok()) return opened;
    // The layout comes with the seat's keyboard, which the session has just brought where there was none.
    if (!layout_.ready(1000)) return Result::failure("GNOME 没有告诉本程序它的键盘布局");
    for (std::size_t i = 0; i < keysyms.size(); ++i)
        if (!keysyms[i] || !layout_.types(keysyms[i]))
            return Result::failure("“" + Utf8Of(characters[i]) +
                                   "”不在 GNOME 当前的键盘布局里：GNOME 只能模拟输入布局里有的字符");
    for (const std::uint32_t keysym : keysyms)
        if (!session_->keysym(keysym, true) || !session_->keysym(keysym, false)) {
            session_->close();
            return Result::failure("GNOME 的远程桌面会话在输入时结束了");
        }
    return Result::success();
}

} // namespace platform::wayland::gnome
