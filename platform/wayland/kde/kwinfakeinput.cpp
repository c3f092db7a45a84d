#include "kwinfakeinput.h"

#include "platform/typedtext.h"
#include "platform/wayland/evdevbutton.h"
#include "platform/wayland/evdevkeys.h"
#include "platform/wayland/kde/sessionkeymap.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/x11/keysyms.h"

#include "fake-input-client.h"
#include "keystate-client.h"

#include <chrono>
#include <linux/input-event-codes.h>
#include <thread>
#include <wayland-client.h>

namespace platform::wayland::kde {

namespace {

// KWin reads a desktop entry written a moment ago within a second or two; until then it offers nothing.
constexpr auto kEntryReadWithin = std::chrono::milliseconds(4000);
constexpr auto kRetryAfter = std::chrono::milliseconds(200);
// The device gives the seat its pointer, and the clients bind theirs again: events sent before are lost.
constexpr auto kNewDeviceSettles = std::chrono::milliseconds(150);

void onStateChanged(void* data, org_kde_kwin_keystate*, std::uint32_t key, std::uint32_t state) {
    static_cast<KWinFakeInput*>(data)->keyStateChanged(key, state);
}
const org_kde_kwin_keystate_listener kKeyStateListener = {onStateChanged};

} // namespace

KWinFakeInput::KWinFakeInput(const std::string& desktop, const std::string& refusedWhy, bool entryJustWritten)
    : desktop_(desktop), refusedWhy_(refusedWhy), waitForEntry_(entryJustWritten) {}

KWinFakeInput::~KWinFakeInput() {
    if (!connection_) return;
    connection_->call([this] {
        keymap_.reset();
        if (keyState_) {
            if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(keyState_)) >=
                ORG_KDE_KWIN_KEYSTATE_DESTROY_SINCE_VERSION)
                org_kde_kwin_keystate_destroy(keyState_);
            else
                wl_proxy_destroy(reinterpret_cast<wl_proxy*>(keyState_));
        }
        if (device_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(device_)); // the protocol has no destructor
        connection_->flush();
    });
}

Result KWinFakeInput::gone() const {
    return Result::unavailable(UnavailableText(Service::Input, desktop_, "与 KWin 的连接已断开"));
}

void KWinFakeInput::keyStateChanged(std::uint32_t key, std::uint32_t state) {
    const bool on = state != ORG_KDE_KWIN_KEYSTATE_STATE_UNLOCKED;
    if (key == ORG_KDE_KWIN_KEYSTATE_KEY_CAPSLOCK) capsLockOn_ = on;
    if (key != ORG_KDE_KWIN_KEYSTATE_KEY_NUMLOCK) return;
    numLockKnown_ = true;
    numLockOn_ = on;
}

Result KWinFakeInput::ready() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (device_) return connection_->alive() ? Result::success() : gone();
    // Each connection is a client of its own to KWin, which looks the program's entry up once for each.
    const auto deadline =
        std::chrono::steady_clock::now() + (waitForEntry_ ? kEntryReadWithin : std::chrono::milliseconds(0));
    for (;;) {
        connection_ = std::make_unique<Connection>();
        if (!connection_->alive()) {
            connection_.reset();
            return Result::unavailable(UnavailableText(Service::Input, desktop_, "连不上 KWin(WAYLAND_DISPLAY)"));
        }
        if (connection_->offers("org_kde_kwin_fake_input")) break;
        connection_.reset();
        if (std::chrono::steady_clock::now() >= deadline) {
            // Only the first use waits for KWin to read a new entry; later ones ask again at once.
            waitForEntry_ = false;
            return Result::unavailable(UnavailableText(
                Service::Input, desktop_,
                "KWin 不让本程序使用模拟输入(org_kde_kwin_fake_input)，它只让桌面文件里列出这个接口的程序使用：" +
                    refusedWhy_));
        }
        std::this_thread::sleep_for(kRetryAfter);
    }
    waitForEntry_ = false;
    connection_->call([this] {
        device_ = static_cast<org_kde_kwin_fake_input*>(connection_->bind(&org_kde_kwin_fake_input_interface, 4));
        if (!device_) return;
        version_ = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(device_));
        org_kde_kwin_fake_input_authenticate(device_, "Rendavoxil", "运行脚本：代替用户移动鼠标、点击和按键");
        keyState_ = static_cast<org_kde_kwin_keystate*>(connection_->bind(&org_kde_kwin_keystate_interface, 4));
        if (keyState_) {
            org_kde_kwin_keystate_add_listener(keyState_, &kKeyStateListener, this);
            org_kde_kwin_keystate_fetchStates(keyState_);
        }
        keymap_ = std::make_unique<SessionKeymap>();
        keymap_->listen(connection_->seat());
        connection_->roundtrip();
        std::this_thread::sleep_for(kNewDeviceSettles);
    });
    if (!device_) return gone();
    return Result::success();
}

Result KWinFakeInput::movePointer(int x, int y) {
    const Result usable = ready();
    if (!usable.ok()) return usable;
    if (version_ < ORG_KDE_KWIN_FAKE_INPUT_POINTER_MOTION_ABSOLUTE_SINCE_VERSION)
        return Result::unavailable(
            UnavailableText(Service::Input, desktop_, "这个 KWin 的模拟输入太旧，不能把鼠标移到指定位置"));
    // KWin holds the pointer inside the screens.
    const bool sent = connection_->call([&] {
        org_kde_kwin_fake_input_pointer_motion_absolute(device_, wl_fixed_from_int(x), wl_fixed_from_int(y));
        connection_->flush();
    });
    return sent ? Result::success() : gone();
}

Result KWinFakeInput::mouseButton(MouseButton button, bool down) {
    const Result usable = ready();
    if (!usable.ok()) return usable;
    const bool sent = connection_->call([&] {
        org_kde_kwin_fake_input_button(device_, EvdevButton(button),
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
        connection_->flush();
    });
    return sent ? Result::success() : gone();
}

void KWinFakeInput::tap(std::uint32_t key) {
    org_kde_kwin_fake_input_keyboard_key(device_, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(device_, key, WL_KEYBOARD_KEY_STATE_RELEASED);
}

Result KWinFakeInput::key(int virtualKey, bool down) {
    const int code = EvdevKeyForVirtualKey(virtualKey);
    if (!code) return Result::failure();
    const Result usable = ready();
    if (!usable.ok()) return usable;
    if (version_ < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
        return Result::unavailable(UnavailableText(Service::Input, desktop_, "这个 KWin 的模拟输入太旧，不能按键"));
    const bool sent = connection_->call([&] {
        // Keypad digits type their digit whatever the NumLock state, as a keypad virtual key does on Windows:
        // NumLock goes on for the event only. The key states come back before the next key is judged.
        const bool numLockForEvent =
            x11::KeySymNeedsNumLock(x11::KeySymForVirtualKey(virtualKey)) && numLockKnown_ && !numLockOn_;
        if (numLockForEvent) tap(KEY_NUMLOCK);
        org_kde_kwin_fake_input_keyboard_key(device_, static_cast<std::uint32_t>(code),
                                             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (numLockForEvent) {
            tap(KEY_NUMLOCK);
            connection_->roundtrip();
        }
        connection_->flush();
    });
    return sent ? Result::success() : gone();
}

Result KWinFakeInput::typeText(const std::string& utf8) {
    const std::u32string characters = TypedCharacters(utf8);
    const std::string untypable = UntypableReason(characters);
    if (!untypable.empty()) return Result::failure(untypable);
    if (characters.empty()) return Result::success();
    const Result usable = ready();
    if (!usable.ok()) return usable;
    if (version_ < ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
        return Result::unavailable(UnavailableText(Service::Input, desktop_, "这个 KWin 的模拟输入太旧，不能按键"));
    Result typed = Result::success();
    const bool reached = connection_->call([&] {
        if (!keymap_->known()) connection_->roundtrip();
        if (!keymap_->known()) {
            typed = Result::failure("KWin 没有告诉本程序键盘布局");
            return;
        }
        // Every character is looked up before the first is typed: either all of the text goes, or none of it.
        std::vector<CharacterKeys> plan(characters.size());
        for (std::size_t i = 0; i < characters.size(); ++i)
            if (!keymap_->keysFor(characters[i], plan[i])) {
                typed = Result::failure("字符 " + Utf8Of(characters[i]) +
                                        " 在 KWin 当前的键盘布局上没有键，而 KWin 的模拟输入只能按布局上的键");
                return;
            }
        // The keys' own case, as with CapsLock off, for the text only.
        const bool capsLock = capsLockOn_;
        if (capsLock) tap(KEY_CAPSLOCK);
        for (const CharacterKeys& keys : plan) {
            for (std::uint32_t modifier : keys.modifiers)
                org_kde_kwin_fake_input_keyboard_key(device_, modifier, WL_KEYBOARD_KEY_STATE_PRESSED);
            tap(keys.key);
            for (auto modifier = keys.modifiers.rbegin(); modifier != keys.modifiers.rend(); ++modifier)
                org_kde_kwin_fake_input_keyboard_key(device_, *modifier, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        if (capsLock) tap(KEY_CAPSLOCK);
        connection_->roundtrip(); // the key states are back before the next key is judged
    });
    return reached ? typed : gone();
}

} // namespace platform::wayland::kde
