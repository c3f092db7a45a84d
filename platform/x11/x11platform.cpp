#include "x11platform.h"

#include "hotkeygrabber.h"
#include "inputrecorder.h"
#include "keysyms.h"
#include "platform/typedtext.h"
#include "screengrabber.h"
#include "texttyper.h"
#include "x11display.h"
#include "x11input.h"
#include "x11windows.h"

namespace platform::x11 {

namespace {

// What the statements say when no X server answers; each service as its callers always said it.
const char* const kNoDisplay = "无法连接到图形桌面(X 服务器)";
const char* const kNoDisplayToGrab = "无法截取屏幕：连不上图形桌面";
const char* const kNoDisplayToRecord = "无法连接桌面,不能录制";

Result resultOf(InputResult result) {
    switch (result) {
    case InputResult::Ok:
        return Result::success();
    case InputResult::NoDisplay:
        return Result::unavailable(kNoDisplay);
    case InputResult::NoKey:
        return Result::failure();
    }
    return Result::failure();
}

Result resultOf(WindowResult result) {
    switch (result) {
    case WindowResult::Ok:
        return Result::success();
    case WindowResult::NoDisplay:
        return Result::unavailable(kNoDisplay);
    case WindowResult::NoWindow:
        return Result::failure();
    }
    return Result::failure();
}

} // namespace

X11Platform::X11Platform()
    : PosixDesktop("X11"), connection_(std::make_unique<ScriptConnection>()),
      hotkeys_(std::make_unique<HotkeyGrabber>()), screen_(std::make_unique<ScreenGrabber>(*connection_)),
      recorder_(std::make_unique<InputRecorder>()) {
    provide<Input>(*this, "x11: XTest");
    provide<Pointer>(*this, "x11: XQueryPointer");
    provide<Hotkeys>(*this, "x11: XGrabKey on the root window");
    provide<ScreenGrab>(*this, "x11: MIT-SHM or GetImage of the root window");
    provide<Windows>(*this, "x11: EWMH (_NET_CLIENT_LIST, _NET_ACTIVE_WINDOW)");
    provide<Recording>(*this, "x11: RECORD extension");
    provide<Clipboard>(*this, "x11: the toolkit's clipboard (Qt, xcb)");
}
X11Platform::~X11Platform() = default;

// Tests with a separate connection and so leaves connection_ untouched, which makes just one
// attempt to open its display and keeps the outcome.
bool X11Platform::hasDesktop() {
    return canOpenDisplay();
}

Result X11Platform::movePointer(int x, int y) {
    return resultOf(fakePointerMotion(*connection_, x, y));
}
Result X11Platform::pointerPosition(int& x, int& y) {
    return resultOf(queryPointer(*connection_, x, y));
}

Result X11Platform::mouseButton(MouseButton button, bool down) {
    const unsigned int number = button == MouseButton::Left ? 1 : button == MouseButton::Middle ? 2 : 3;
    return resultOf(fakeButton(*connection_, number, down));
}

Result X11Platform::key(int virtualKey, bool down) {
    const unsigned long keySym = KeySymForVirtualKey(virtualKey);
    if (!keySym) return Result::failure();
    return resultOf(fakeKey(*connection_, keySym, down));
}

Result X11Platform::typeText(const std::string& utf8) {
    const std::u32string characters = TypedCharacters(utf8);
    const std::string untypable = UntypableReason(characters);
    if (!untypable.empty()) return Result::failure(untypable);
    char32_t untyped = 0;
    switch (x11::typeText(*connection_, characters, untyped)) {
    case TypeResult::Ok:
        return Result::success();
    case TypeResult::NoDisplay:
        return Result::unavailable(kNoDisplay);
    case TypeResult::NoSpareKey:
        return Result::failure("键盘上没有输入“" + Utf8Of(untyped) + "”的键，也没有空闲的键码可以借用");
    }
    return Result::failure();
}

Result X11Platform::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    switch (hotkeys_->grab(id, KeySymForVirtualKey(virtualKey), modifiers)) {
    case HotkeyGrabber::Result::Ok:
        return Result::success();
    case HotkeyGrabber::Result::NoDisplay:
        return Result::unavailable(kNoDisplay);
    case HotkeyGrabber::Result::NoKey:
        return Result::failure("键盘上没有这个键");
    case HotkeyGrabber::Result::Taken:
        return Result::failure(kHotkeyTakenReason);
    }
    return Result::failure();
}

Result X11Platform::unregisterHotkey(int id) {
    hotkeys_->release(id);
    return Result::success();
}

void X11Platform::setHotkeyHandler(HotkeyHandler handler) {
    hotkeys_->setHandler(std::move(handler));
}

Result X11Platform::screenSize(int& width, int& height) {
    const InputResult result = x11::screenSize(*connection_, width, height);
    return result == InputResult::NoDisplay ? Result::unavailable(kNoDisplayToGrab) : resultOf(result);
}

Result X11Platform::grabScreen(int x, int y, int width, int height, Image& out) {
    out = Image{};
    switch (screen_->grab(x, y, width, height, out.pixels)) {
    case GrabResult::Ok:
        out.width = out.pixels.empty() ? 0 : width;
        out.height = out.pixels.empty() ? 0 : height;
        return Result::success();
    case GrabResult::NoDisplay:
        return Result::unavailable(kNoDisplayToGrab);
    case GrabResult::Failed:
        return Result::failure();
    }
    return Result::failure();
}

Result X11Platform::findWindow(const std::string& classOrTitle, WindowId& found) {
    WindowResult result = WindowResult::Ok;
    found = x11::findWindow(*connection_, classOrTitle, result);
    return result == WindowResult::NoDisplay ? resultOf(result) : Result::success();
}

Result X11Platform::showWindow(WindowId window) {
    return resultOf(activateWindow(*connection_, window));
}

Result X11Platform::clientOrigin(WindowId window, int& x, int& y) {
    return resultOf(x11::clientOrigin(*connection_, window, x, y));
}

Result X11Platform::windowAt(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    return resultOf(x11::windowAt(*connection_, x, y, out.id, out.windowClass, out.title, out.clientX, out.clientY));
}

Result X11Platform::startInputRecording(InputEventHandler handler) {
    return Result::of(recorder_->start(std::move(handler)), kNoDisplayToRecord);
}

Result X11Platform::stopInputRecording() {
    return Result::of(recorder_->stop(), kNoDisplayToRecord);
}

// The program uses the toolkit's clipboard on X11 (throughToolkit): these are never asked.
Result X11Platform::setClipboardText(const std::string&) {
    return Result::failure();
}
Result X11Platform::clipboardText(std::string& text) {
    text.clear();
    return Result::failure();
}

bool X11Platform::clipboardOutlivesProgram() {
    // X11 clipboards belong to their owner: only a clipboard manager keeps them past its end.
    return clipboardManagerRunning();
}

} // namespace platform::x11
