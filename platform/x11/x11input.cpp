/*
 * Sends synthetic pointer and key events through XTest and reads the pointer position and screen
 * size. Each public function takes the connection's mutex first and only then asks for the
 * display, returning NoDisplay if there is none. The ones that send events end with XSync, so the
 * server has processed the event by the time they return.
 */
#include "x11input.h"

#include "keysyms.h"
#include "x11display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>

namespace platform::x11 {

namespace {

// Keypad digits type their digit whatever the NumLock state, as a keypad virtual key does on Windows:
// NumLock is locked for the event only and given back at once.
bool lockNumLockForEvent(Display* display) {
    // Which modifier bit NumLock has depends on the keyboard map; 0 means it is bound to none and
    // there is nothing to lock.
    const unsigned int numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    if (!numLockMask) return false;
    XkbStateRec state{};
    // True is returned only when this call turns NumLock on, so a NumLock the user had on is never
    // switched off afterwards.
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success || (state.locked_mods & numLockMask)) return false;
    XkbLockModifiers(display, XkbUseCoreKbd, numLockMask, numLockMask);
    return true;
}

void unlockNumLock(Display* display) {
    const unsigned int numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    // The mask limits the change to the NumLock bit; other locks, such as CapsLock, keep their
    // state.
    XkbLockModifiers(display, XkbUseCoreKbd, numLockMask, 0);
}

} // namespace

InputResult fakePointerMotion(ScriptConnection& connection, int x, int y) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) return InputResult::NoDisplay;
    // The protocol carries 16-bit coordinates: far-off values would wrap around instead of stopping at the edge.
    const int screen = DefaultScreen(display);
    // On a screen 1920 wide, 5000 becomes 1919 and -3 becomes 0. Unclamped, 70000 would arrive as
    // 70000 - 65536 = 4464.
    x = std::clamp(x, 0, DisplayWidth(display, screen) - 1);
    y = std::clamp(y, 0, DisplayHeight(display, screen) - 1);
    XTestFakeMotionEvent(display, screen, x, y, CurrentTime);
    XSync(display, False);
    return InputResult::Ok;
}

InputResult queryPointer(ScriptConnection& connection, int& x, int& y) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    // Cleared before the display is tested, so the caller reads 0, 0 on NoDisplay.
    x = y = 0;
    Display* display = connection.display();
    if (!display) return InputResult::NoDisplay;
    Window root = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &winX, &winY, &mask);
    return InputResult::Ok;
}

InputResult fakeButton(ScriptConnection& connection, unsigned int button, bool down) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) return InputResult::NoDisplay;
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
    return InputResult::Ok;
}

InputResult fakeKey(ScriptConnection& connection, unsigned long keySym, bool down) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    Display* display = connection.display();
    if (!display) return InputResult::NoDisplay;
    // Finds the key only and presses no Shift: "a" and "A" usually share a keycode, so the caller
    // must send the modifiers itself.
    const KeyCode code = keySym ? XKeysymToKeycode(display, keySym) : 0;
    if (!code) return InputResult::NoKey;
    const bool lockedNumLock = KeySymNeedsNumLock(keySym) && lockNumLockForEvent(display);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // The lock, the key event and the unlock travel in this order on one connection, so the server
    // sees NumLock on when the key arrives.
    if (lockedNumLock) unlockNumLock(display);
    XSync(display, False);
    return InputResult::Ok;
}

InputResult screenSize(ScriptConnection& connection, int& width, int& height) {
    std::lock_guard<std::mutex> lock(connection.mutex());
    width = height = 0;
    Display* display = connection.display();
    if (!display) return InputResult::NoDisplay;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return InputResult::Ok;
}

} // namespace platform::x11
