// Windows, pointer, keys, hotkeys, screen grabs and the tray sweep against the test's own windows.
#include "testcases.h"

#include "platform/win32/win32platform.h"

#include <mutex>

namespace wintest {

namespace {

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
constexpr COLORREF kPainted = RGB(0x33, 0x66, 0xCC); // 0xFF3366CC in a grabbed picture

void press(platform::Input& input, int virtualKey) {
    input.key(virtualKey, true);
    input.key(virtualKey, false);
}

// The window findWindow finds, 0 when none.
platform::WindowId found(platform::Windows& windows, const std::string& name) {
    platform::WindowId window = 0;
    return windows.findWindow(name, window).ok() ? window : ~0ull;
}

} // namespace

void testWindows(TestRun& run) {
    platform::win32::Win32Platform desktop;
    CHECK(run, desktop.hasDesktop());
    int width = 0, height = 0;
    CHECK(run, desktop.screenSize(width, height) == platform::Status::Ok && width > 0 && height > 0);

    TestWindow framed(L"RvxFramedWindow", L"Rendavoxil 测试窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      {120, 140, 520, 440});
    // Its title is the other window's class: the class is looked for first.
    TestWindow popup(L"RvxPopupWindow", L"RvxFramedWindow", kPopup, {600, 300, 700, 380});
    pumpFor(200);

    CHECK_EQ(run, found(desktop, "RvxFramedWindow"), framed.id());
    CHECK_EQ(run, found(desktop, "RvxPopupWindow"), popup.id());
    CHECK_EQ(run, found(desktop, utf8(L"Rendavoxil 测试窗口")), framed.id());
    CHECK_EQ(run, found(desktop, "Rendavoxil"), 0ull); // a title matches whole
    CHECK_EQ(run, found(desktop, ""), 0ull);

    // A window without frame has its client area at its corner; a framed one below its title bar.
    RECT place{};
    int x = 0, y = 0;
    GetWindowRect(popup.handle(), &place);
    CHECK(run, desktop.clientOrigin(popup.id(), x, y) == platform::Status::Ok);
    CHECK(run, x == place.left && y == place.top);
    GetWindowRect(framed.handle(), &place);
    CHECK(run, desktop.clientOrigin(framed.id(), x, y) == platform::Status::Ok);
    CHECK(run, x >= place.left && x < place.right && y > place.top && y < place.bottom);
    CHECK(run, desktop.clientOrigin(0, x, y) == platform::Status::Failed);

    // A minimised window comes back and gets the focus; a maximised one stays maximised.
    ShowWindow(framed.handle(), SW_MINIMIZE);
    CHECK(run, pumpUntil([&] { return IsIconic(framed.handle()) != 0; }));
    // Under wine the window manager confirms a state change later, and a late confirmation of the minimise
    // would undo the restore: let it come first.
    pumpFor(1000);
    CHECK(run, desktop.showWindow(framed.id()) == platform::Status::Ok);
    CHECK(run, pumpUntil([&] { return !IsIconic(framed.handle()) && GetForegroundWindow() == framed.handle(); }));
    ShowWindow(framed.handle(), SW_MAXIMIZE);
    pumpFor(1000);
    popup.focus();
    CHECK(run, desktop.showWindow(framed.id()) == platform::Status::Ok);
    CHECK(run, pumpUntil([&] { return GetForegroundWindow() == framed.handle(); }));
    CHECK(run, IsZoomed(framed.handle()));
    CHECK(run, desktop.showWindow(0) == platform::Status::Failed);
}

void testPointer(TestRun& run) {
    platform::win32::Win32Platform desktop;
    // A window first: under wine the desktop, which centres the pointer when it starts, is up then.
    TestWindow target(L"RvxClickWindow", L"clicks", kPopup, {200, 150, 400, 250});
    target.focus();
    int x = 0, y = 0;
    CHECK(run, desktop.movePointer(123, 45) == platform::Status::Ok);
    POINT point{};
    GetCursorPos(&point);
    CHECK_EQ(run, point.x, 123);
    CHECK_EQ(run, point.y, 45);
    CHECK(run, desktop.pointerPosition(x, y) == platform::Status::Ok);
    CHECK(run, x == 123 && y == 45);

    // Buttons act where the pointer is: 50, 20 inside the window.
    desktop.movePointer(250, 170);
    pumpFor(100);
    struct Click {
        platform::MouseButton button;
        UINT down;
        UINT up;
    };
    const Click clicks[] = {{platform::MouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
                            {platform::MouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
                            {platform::MouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const Click& click : clicks) {
        target.clearReceived();
        CHECK(run, desktop.mouseButton(click.button, true) == platform::Status::Ok);
        CHECK(run, desktop.mouseButton(click.button, false) == platform::Status::Ok);
        CHECK(run, pumpUntil([&] { return target.find(click.up) != nullptr; }));
        const Received* down = target.find(click.down);
        CHECK(run, down && LOWORD(down->lParam) == 50 && HIWORD(down->lParam) == 20);
    }
}

void testKeys(TestRun& run) {
    platform::win32::Win32Platform desktop;
    TestWindow target(L"RvxKeyWindow", L"keys", kPopup, {200, 150, 400, 250});
    if (!CHECK(run, target.focus())) return;

    struct Typed {
        int virtualKey;
        bool shifted;
        wchar_t character; // 0: no character is typed
    };
    const Typed typed[] = {
        {'A', false, L'a'}, {'A', true, L'A'}, {VK_OEM_PLUS, false, L'='}, {VK_NUMPAD5, false, 0}, {VK_LEFT, false, 0},
    };
    for (const Typed& entry : typed) {
        target.clearReceived();
        if (entry.shifted) desktop.key(VK_SHIFT, true);
        CHECK(run, desktop.key(entry.virtualKey, true) == platform::Status::Ok);
        CHECK(run, desktop.key(entry.virtualKey, false) == platform::Status::Ok);
        if (entry.shifted) desktop.key(VK_SHIFT, false);
        const bool arrived = pumpUntil([&] { return target.find(WM_KEYUP, entry.virtualKey) != nullptr; });
        run.check(arrived && target.find(WM_KEYDOWN, entry.virtualKey), "key " + std::to_string(entry.virtualKey),
                  __LINE__);
        if (entry.character) {
            const Received* character = target.find(WM_CHAR);
            run.check(character && character->wParam == static_cast<WPARAM>(entry.character),
                      "character of key " + std::to_string(entry.virtualKey), __LINE__);
        }
    }
    // The arrow keys are the extended ones, not the keypad's.
    const Received* arrow = target.find(WM_KEYDOWN, VK_LEFT);
    CHECK(run, arrow && (arrow->lParam & (1 << 24)));

    CHECK(run, desktop.key(0, true) == platform::Status::Failed);
    CHECK(run, desktop.key(255, true) == platform::Status::Failed);
}

void testHotkeys(TestRun& run) {
    platform::win32::Win32Platform desktop;
    TestWindow target(L"RvxHotkeyWindow", L"hotkeys", kPopup, {200, 150, 400, 250});
    if (!CHECK(run, target.focus())) return;
    std::vector<int> delivered;
    desktop.setHotkeyHandler([&delivered](int id) { delivered.push_back(id); });
    auto pressCtrl = [&](int virtualKey) {
        target.clearReceived();
        desktop.key(VK_CONTROL, true);
        press(desktop, virtualKey);
        desktop.key(VK_CONTROL, false);
        pumpUntil([&] { return target.find(WM_KEYUP, VK_CONTROL) != nullptr; });
        pumpFor(100);
    };

    CHECK(run, desktop.registerHotkey(7, 'E') == platform::Status::Ok);
    CHECK(run, desktop.registerHotkey(8, 'E') == platform::Status::Failed); // the combination is taken
    pressCtrl('E');
    CHECK(run, delivered == std::vector<int>{7});
    CHECK(run, !target.find(WM_KEYDOWN, 'E')); // the hotkey does not reach the focused window

    // Released, the key goes to the focused window again.
    CHECK(run, desktop.unregisterHotkey(7) == platform::Status::Ok);
    pressCtrl('E');
    CHECK(run, delivered == std::vector<int>{7});
    CHECK(run, target.find(WM_KEYDOWN, 'E'));

    // Registering an id again moves it to the new key.
    CHECK(run, desktop.registerHotkey(7, 'E') == platform::Status::Ok);
    CHECK(run, desktop.registerHotkey(7, 'R') == platform::Status::Ok);
    pressCtrl('E');
    pressCtrl('R');
    CHECK(run, (delivered == std::vector<int>{7, 7}));
    CHECK(run, target.find(WM_KEYDOWN, 'R') == nullptr);

    // Other modifiers: only the combination registered counts; the same key with Ctrl alone is another one.
    CHECK(run, desktop.registerHotkey(9, 'T', platform::kHotkeyCtrl | platform::kHotkeyAlt) == platform::Status::Ok);
    const platform::Result again = desktop.registerHotkey(10, 'T', platform::kHotkeyCtrl | platform::kHotkeyAlt);
    CHECK(run, again == platform::Status::Failed && again.reason() == platform::kHotkeyTakenReason);
    pressCtrl('T');
    CHECK(run, (delivered == std::vector<int>{7, 7}));
    target.clearReceived();
    desktop.key(VK_CONTROL, true);
    desktop.key(VK_MENU, true);
    press(desktop, 'T');
    desktop.key(VK_MENU, false);
    desktop.key(VK_CONTROL, false);
    pumpUntil([&] { return delivered.size() == 3; });
    CHECK(run, (delivered == std::vector<int>{7, 7, 9}));
    desktop.unregisterHotkey(9);

    desktop.setHotkeyHandler(nullptr);
    pressCtrl('R'); // no handler: nothing happens
    CHECK_EQ(run, delivered.size(), 3u);
    CHECK(run, desktop.registerHotkey(-1, 'E') == platform::Status::Failed);
    CHECK(run, desktop.registerHotkey(1, 0) == platform::Status::Failed);
}

void testGrab(TestRun& run) {
    platform::win32::Win32Platform desktop;
    TestWindow painted(L"RvxPaintedWindow", L"painted", kPopup, {300, 260, 364, 308}, kPainted, nullptr, WS_EX_TOPMOST);
    painted.focus();
    pumpFor(300);

    platform::Image image;
    CHECK(run, desktop.grabScreen(300, 260, 64, 48, image) == platform::Status::Ok);
    CHECK(run, image.width == 64 && image.height == 48 && image.pixels.size() == 64u * 48u);
    size_t matching = 0;
    for (std::uint32_t pixel : image.pixels)
        matching += pixel == 0xFF3366CCu;
    CHECK_EQ(run, matching, image.pixels.size());

    // Half on the window, half beside it.
    CHECK(run, desktop.grabScreen(290, 270, 20, 1, image) == platform::Status::Ok);
    CHECK(run, image.pixels.size() == 20 && image.pixels[10] == 0xFF3366CCu && image.pixels[19] == 0xFF3366CCu);

    // What lies off the screen is zero, what lies on it is opaque.
    int width = 0, height = 0;
    desktop.screenSize(width, height);
    CHECK(run, desktop.grabScreen(-8, -8, 16, 16, image) == platform::Status::Ok);
    CHECK(run, image.pixels.size() == 256u);
    if (image.pixels.size() == 256u) {
        CHECK_EQ(run, image.pixels[0], 0u);
        CHECK_EQ(run, image.pixels[7 * 16 + 15], 0u);
        CHECK_EQ(run, image.pixels[8 * 16 + 8] >> 24, 0xFFu);
    }
    CHECK(run, desktop.grabScreen(width - 4, height - 4, 8, 8, image) == platform::Status::Ok);
    if (image.pixels.size() == 64u) {
        CHECK_EQ(run, image.pixels[3 * 8 + 3] >> 24, 0xFFu);
        CHECK_EQ(run, image.pixels[3 * 8 + 4], 0u);
        CHECK_EQ(run, image.pixels[4 * 8 + 3], 0u);
    }

    CHECK(run, desktop.grabScreen(0, 0, 0, 5, image) == platform::Status::Ok);
    CHECK(run, image.width == 0 && image.pixels.empty());
    // Too large to hold: refused, not a crash.
    CHECK(run, desktop.grabScreen(0, 0, 100000, 100000, image) == platform::Status::Failed);
    CHECK(run, image.pixels.empty());
}

void testRecording(TestRun& run) {
    platform::win32::Win32Platform desktop;
    TestWindow target(L"RvxRecordWindow", L"recorded", kPopup, {200, 150, 400, 250});
    if (!CHECK(run, target.focus())) return;

    // The window under a point, as the inspector shows it.
    platform::WindowInfo info;
    CHECK(run, desktop.windowAt(250, 170, info) == platform::Status::Ok);
    CHECK_EQ(run, info.id, target.id());
    CHECK_EQ(run, info.windowClass, std::string("RvxRecordWindow"));
    CHECK_EQ(run, info.title, std::string("recorded"));
    CHECK(run, info.clientX == 200 && info.clientY == 150);

    std::mutex mutex;
    std::vector<platform::InputEvent> events;
    auto seen = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    };
    CHECK(run, desktop.startInputRecording([&](const platform::InputEvent& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }) == platform::Status::Ok);
    CHECK(run, desktop.startInputRecording([](const platform::InputEvent&) {}) == platform::Status::Failed);
    desktop.movePointer(250, 170);
    press(desktop, 'A');
    desktop.mouseButton(platform::MouseButton::Left, true);
    desktop.mouseButton(platform::MouseButton::Left, false);
    CHECK(run, pumpUntil([&] { return seen().size() >= 4; }));
    CHECK(run, desktop.stopInputRecording() == platform::Status::Ok);
    const std::vector<platform::InputEvent> got = seen();
    if (!CHECK_EQ(run, got.size(), size_t(4))) return;
    using Kind = platform::InputEvent::Kind;
    CHECK(run, got[0].kind == Kind::KeyDown && got[0].virtualKey == 'A');
    CHECK(run, got[1].kind == Kind::KeyUp && got[1].virtualKey == 'A');
    CHECK(run, got[2].kind == Kind::ButtonDown && got[2].button == platform::MouseButton::Left);
    CHECK(run, got[3].kind == Kind::ButtonUp && got[3].x == 250 && got[3].y == 170);

    // Stopped: nothing more arrives, and a new recording can start.
    press(desktop, 'B');
    pumpFor(200);
    CHECK_EQ(run, seen().size(), size_t(4));
    CHECK(run, desktop.startInputRecording([](const platform::InputEvent&) {}) == platform::Status::Ok);
    CHECK(run, desktop.stopInputRecording() == platform::Status::Ok);
}

void testTray(TestRun& run) {
    platform::win32::Win32Platform desktop;
    const int before = desktop.refreshTrayArea(); // the shell's own tray, if it has an icon toolbar

    // A notification area of the usual shape: the sweep runs across its toolbar at half its height.
    TestWindow tray(L"Shell_TrayWnd", L"", WS_POPUP, {0, 0, 400, 40});
    TestWindow notify(L"TrayNotifyWnd", L"", WS_CHILD | WS_VISIBLE, {200, 0, 400, 40}, 0, tray.handle());
    TestWindow pager(L"SysPager", L"", WS_CHILD | WS_VISIBLE, {0, 0, 200, 40}, 0, notify.handle());
    TestWindow toolbar(L"ToolbarWindow32", L"", WS_CHILD | WS_VISIBLE, {10, 5, 130, 29}, 0, pager.handle());
    toolbar.clearReceived();
    const int swept = desktop.refreshTrayArea() - before;
    CHECK_EQ(run, swept, 119);
    std::vector<int> xs;
    bool halfHeight = true;
    for (const Received& entry : toolbar.received())
        if (entry.message == WM_MOUSEMOVE) {
            xs.push_back(LOWORD(entry.lParam));
            halfHeight = halfHeight && HIWORD(entry.lParam) == 12 && entry.wParam == 0;
        }
    CHECK(run, xs.size() == 119u && xs.front() == 1 && xs.back() == 119);
    CHECK(run, halfHeight);

    // The hidden-icons window is swept too.
    TestWindow overflow(L"NotifyIconOverflowWindow", L"", WS_POPUP, {0, 100, 60, 160});
    TestWindow hiddenIcons(L"ToolbarWindow32", L"", WS_CHILD | WS_VISIBLE, {0, 0, 41, 30}, 0, overflow.handle());
    CHECK_EQ(run, desktop.refreshTrayArea() - before, 119 + 40);
}

} // namespace wintest
