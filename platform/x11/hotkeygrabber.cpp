/*
 * Turns id-numbered key combinations into passive grabs on the X root window and calls back with
 * the id when one is pressed. grab() installs the event filter on first use, translates the
 * modifier flags and records each successful grab in grabs_. nativeEventFilter() looks incoming
 * key events up in that same map, so a combination is recognised exactly as long as its entry
 * stands. Matches are queued to the event loop, and the handler is looked up when the queued call
 * runs.
 */
#include "hotkeygrabber.h"

#include "platform/services/hotkeys.h"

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

HotkeyGrabber::~HotkeyGrabber() {
    releaseAll();
    // The application object may already be gone here, and with it the filter list.
    if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HotkeyGrabber::ensureInstalled() {
    if (!QCoreApplication::instance() || !QX11Info::isPlatformX11() || !QX11Info::connection() || !QX11Info::display())
        return false;
    if (!installed_) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Each mask is 0 when no modifier carries that key; maskOf then falls back to Mod1 for Alt
        // and Mod4 for Super.
        numLockMask_ = XkbKeysymToModifiers(QX11Info::display(), XK_Num_Lock);
        altMask_ = XkbKeysymToModifiers(QX11Info::display(), XK_Alt_L);
        superMask_ = XkbKeysymToModifiers(QX11Info::display(), XK_Super_L);
        installed_ = true;
    }
    return true;
}

// Ctrl+Alt with Alt on Mod1 gives 0x04 | 0x08 = 0x0C.
unsigned int HotkeyGrabber::maskOf(unsigned int modifiers) const {
    return ((modifiers & platform::kHotkeyCtrl) ? XCB_MOD_MASK_CONTROL : 0) |
           ((modifiers & platform::kHotkeyShift) ? XCB_MOD_MASK_SHIFT : 0) |
           ((modifiers & platform::kHotkeyAlt) ? (altMask_ ? altMask_ : XCB_MOD_MASK_1) : 0) |
           ((modifiers & platform::kHotkeyMeta) ? (superMask_ ? superMask_ : XCB_MOD_MASK_4) : 0);
}

HotkeyGrabber::Result HotkeyGrabber::grab(int id, unsigned long keySym, unsigned int modifiers) {
    if (!ensureInstalled()) return Result::NoDisplay;
    // Dropping the id's old grab first lets the same combination be set again without meeting
    // itself in the Taken check below. A later failure therefore leaves the id with no grab.
    release(id);
    const KeyCode code = keySym ? XKeysymToKeycode(QX11Info::display(), keySym) : 0;
    if (!code) return Result::NoKey;
    const Grab wanted{code, maskOf(modifiers)};
    for (const auto& entry : grabs_)
        if (entry.second.code == wanted.code && entry.second.mask == wanted.mask) return Result::Taken; // by another id
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    // X matches a grab's modifiers exactly, so each lock state needs its own grab.
    const unsigned int variants[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, numLockMask_ | XCB_MOD_MASK_LOCK};
    bool taken = false;
    for (unsigned int lockMask : variants) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, root, static_cast<uint16_t>(wanted.mask | lockMask), code,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            // Only a refusal of the plain combination counts; a refused lock variant still ends in
            // Ok.
            taken = taken || lockMask == 0; // BadAccess: another client grabbed it first
            free(error);
        }
    }
    if (taken) {
        // Some lock variants may have succeeded, so they are given back.
        ungrab(wanted);
        return Result::Taken;
    }
    grabs_[id] = wanted;
    return Result::Ok;
}

void HotkeyGrabber::ungrab(const Grab& grab) {
    xcb_connection_t* connection = QX11Info::connection();
    const xcb_window_t root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    const unsigned int variants[] = {0, XCB_MOD_MASK_LOCK, numLockMask_, numLockMask_ | XCB_MOD_MASK_LOCK};
    for (unsigned int lockMask : variants)
        xcb_ungrab_key(connection, static_cast<xcb_keycode_t>(grab.code), root,
                       static_cast<uint16_t>(grab.mask | lockMask));
    // The ungrab requests are only buffered until this flush.
    xcb_flush(connection);
}

void HotkeyGrabber::release(int id) {
    const auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    // Copied because erase invalidates the iterator.
    const Grab released = it->second;
    grabs_.erase(it);
    if (!QCoreApplication::instance() || !QX11Info::connection()) return;
    ungrab(released);
}

// Ends even without a connection, since release() erases the entry before it checks for one.
void HotkeyGrabber::releaseAll() {
    while (!grabs_.empty())
        release(grabs_.begin()->first);
}

bool HotkeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
    if (eventType != "xcb_generic_event_t" || grabs_.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client.
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    if (key->event != static_cast<xcb_window_t>(QX11Info::appRootWindow())) return false;
    bool grabbedKey = false;
    // With Ctrl grabbed (0x04) and NumLock on Mod2 (0x10), state 0x14 is reduced to 0x04 and
    // matches.
    for (const auto& [id, grab] : grabs_) {
        if (grab.code != key->detail) continue;
        grabbedKey = true;
        // Only the modifiers grabbed count; other combinations on a grabbed key are swallowed without action.
        if (type != XCB_KEY_PRESS || (key->state & kDecisiveModifiers) != grab.mask) continue;
        // Delivered from the event loop, not from inside the filter: actions may open modal dialogs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<std::function<void(int)>>(handler_), id = id] {
                const auto handler = weak.lock();
                if (handler && *handler) (*handler)(id);
            },
            Qt::QueuedConnection);
        // grab() refuses a second id for the same code and mask, so no further entry can match.
        break;
    }
    // True keeps the event from Qt, releases of a grabbed key included.
    return grabbedKey;
}

} // namespace platform::x11
