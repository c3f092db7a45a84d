/*
 * Turns key presses grabbed on the X root window into calls of one handler with the id of the
 * hotkey. grab() asks the server for Ctrl plus the key and records the key code under the id;
 * nativeEventFilter() later finds the id again from the key code of the event. The handler runs
 * afterwards from the event loop. Several ids may share a key code, and the server's grab is
 * dropped with the last of them.
 */
#include "hotkeygrabber.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QX11Info>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

// The modifiers that decide which hotkey was pressed; the lock modifiers are left out of the comparison.
constexpr unsigned int kDecisiveModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

// The application object may already be gone at this point, and then there is no filter left to
// remove.
HotkeyGrabber::~HotkeyGrabber() {
    releaseAll();
    if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HotkeyGrabber::ensureInstalled() {
    if (!QCoreApplication::instance() || !QX11Info::isPlatformX11() || !QX11Info::connection() || !QX11Info::display())
        return false;
    if (!installed_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // The modifier bit of NumLock depends on the keyboard mapping, so the server is asked. It
        // is read once, at installation.
        numLockMask_ = XkbKeysymToModifiers(QX11Info::display(), XK_Num_Lock);
        installed_ = true;
    }
    return true;
}

HotkeyGrabber::Result HotkeyGrabber::grab(int id, unsigned long keySym) {
    if (!ensureInstalled()) return Result::NoDisplay;
    // An id holds one key at a time. Its old grab is dropped first and stays dropped even if the
    // new one fails.
    release(id);
    // A KeySym that no key on the current keyboard carries gives key code 0, which also ends in
    // NoKey.
    const KeyCode code = keySym ? XKeysymToKeycode(QX11Info::display(), keySym) : 0;
    if (!code) return Result::NoKey;
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    // A grab matches the exact modifier state, so each lock combination needs its own. With Ctrl
    // 0x04, CapsLock 0x02 and NumLock on 0x10, the four masks are 0x04, 0x06, 0x14 and 0x16.
    const unsigned int variants[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, numLockMask_ | XCB_MOD_MASK_LOCK};
    bool taken = false;
    for (unsigned int lockMask : variants) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, root, static_cast<uint16_t>(XCB_MOD_MASK_CONTROL | lockMask), code,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer, so a refusal is known before grab() returns. The error
        // belongs to the caller and is freed here.
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            taken = taken || lockMask == 0; // BadAccess: another client grabbed it first
            free(error);
        }
    }
    // Some lock variants may have been granted although the plain one was refused, so all four are
    // given back.
    if (taken) {
        for (unsigned int lockMask : variants)
            xcb_ungrab_key(connection, code, root, static_cast<uint16_t>(XCB_MOD_MASK_CONTROL | lockMask));
        xcb_flush(connection);
        return Result::Taken;
    }
    keyCodes_[id] = code;
    return Result::Ok;
}

void HotkeyGrabber::release(int id) {
    const auto it = keyCodes_.find(id);
    if (it == keyCodes_.end()) return;
    // Copied out before the erase, which invalidates the iterator.
    const unsigned int code = it->second;
    keyCodes_.erase(it);
    if (!QCoreApplication::instance() || !QX11Info::connection()) return;
    for (const auto& entry : keyCodes_)
        if (entry.second == code) return; // still used under another id
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    const unsigned int variants[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, numLockMask_ | XCB_MOD_MASK_LOCK};
    for (unsigned int lockMask : variants)
        xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(code), root,
                       static_cast<uint16_t>(XCB_MOD_MASK_CONTROL | lockMask));
    xcb_flush(connection);
}

void HotkeyGrabber::releaseAll() {
    // release() erases the entry before any of its later early returns, so this loop ends even
    // without a display.
    while (!keyCodes_.empty())
        release(keyCodes_.begin()->first);
}

bool HotkeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
    if (eventType != "xcb_generic_event_t" || keyCodes_.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off to get the plain
    // type.
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Press and release events share one layout in xcb, so this cast serves both.
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != static_cast<xcb_window_t>(QX11Info::appRootWindow())) return false;
    // When ids 3 and 7 share a key, the map order makes 3 the one that is reported.
    const auto it = std::find_if(keyCodes_.begin(), keyCodes_.end(),
                                 [key](const auto& entry) { return entry.second == key->detail; });
    if (it == keyCodes_.end()) return false;
    // Only Ctrl alone counts; other combinations on a grabbed key are swallowed without action.
    if (type == XCB_KEY_PRESS && (key->state & kDecisiveModifiers) == XCB_MOD_MASK_CONTROL) {
        // Delivered from the event loop, not from inside the filter: actions may open modal dialogs.
        const int id = it->first;
        // The handler is held weakly, so a call still queued when the grabber goes does nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<std::function<void(int)>>(handler_), id] {
                const auto handler = weak.lock();
                if (handler && *handler) (*handler)(id);
            },
            Qt::QueuedConnection);
    }
    return true;
}

} // namespace platform::x11
