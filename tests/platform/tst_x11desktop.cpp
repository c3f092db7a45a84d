// The X11 backend against a real X server with a window manager: pointer, keys and buttons arriving in
// another process's window, window search and activation, system-wide hotkeys. Effects are checked with
// xdotool and with what the other process reports.
#include "platform/platform.h"
#include "support/privatedesktop.h"
#include "support/targetwindow.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Waits at most ten seconds and looks at neither the exit code nor the error output. A tool that
// cannot start gives an empty string, which the callers below turn into values no passing check
// expects.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Picks the two numbers out of output such as "x:100 y:200 ...". The fallback (-1, -1) matches no
// expected position, since those all lie on the screen, so a failed xdotool shows up as a
// mismatch.
QPoint xdotoolPointer() {
    const QString location = runTool("xdotool", {"getmouselocation"});
    const QRegularExpressionMatch m = QRegularExpression(R"(x:(-?\d+) y:(-?\d+))").match(location);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

// Text that is not a number, the empty string included, converts to 0, which is no window's id.
qulonglong activeWindow() {
    return runTool("xdotool", {"getactivewindow"}).toULongLong();
}

const char* const kTitle = "Rvx platform target";

} // namespace

// Qt Test runs the slots in the order declared, on one object, so all the tests share one backend
// and one target process. Locks, handlers and hotkeys left behind by one test would be seen by the
// next.
class X11Desktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pointerMoves_data();
    void pointerMoves();
    void keysArrive_data();
    void keysArrive();
    void buttonsArriveAtClientOffset();
    void findsWindows_data();
    void findsWindows();
    void showRestoresMinimisedWindow();
    void hotkeyReachesProgram();
    void releasedHotkeyGoesToFocusedWindow();
    void hotkeyHeldElsewhereFails();

private:
    void focusTarget();

    std::unique_ptr<platform::Platform> desktop_ = platform::createPlatform();
    TargetWindow target_{QString::fromLatin1(kTitle)};
    // 0 stands for no window; initTestCase sets it once and the other tests rely on it.
    platform::WindowId targetId_ = 0;
    std::vector<int> hotkeys_;
};

void X11Desktop::initTestCase() {
    QVERIFY(desktop_->hasDesktop());
    QVERIFY(target_.start());
    // The search answers Ok even when nothing matches, so the id has to be checked as well.
    QCOMPARE(desktop_->windows().findWindow(kTitle, targetId_).status(), platform::Status::Ok);
    QVERIFY(targetId_ != 0);
}

// Activation is up to the window manager and takes effect later, so this waits until xdotool sees
// the target active. Keys sent sooner could go to another window.
void X11Desktop::focusTarget() {
    QCOMPARE(desktop_->windows().showWindow(targetId_).status(), platform::Status::Ok);
    QTRY_COMPARE(activeWindow(), qulonglong(targetId_));
    // Clears last, so that reports from an earlier test or data row cannot satisfy the next
    // waitFor.
    target_.clear();
}

// The corner (1919, 1079) is the last pixel of a 1920x1080 screen; the rows hold only for a
// desktop of that size.
void X11Desktop::pointerMoves_data() {
    QTest::addColumn<QPoint>("requested");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("on screen") << QPoint(100, 200) << QPoint(100, 200);
    QTest::newRow("negative held at the edge") << QPoint(-50, -7) << QPoint(0, 0);
    // The protocol's 16-bit coordinates would wrap 70000 round to 4464 without the clamp.
    QTest::newRow("far off screen held at the edge") << QPoint(70000, 1000000) << QPoint(1919, 1079);
}

// A request beyond the screen still answers Ok. The result is read twice, through xdotool and
// through the backend's own query, so an error in the query cannot hide one in the move.
void X11Desktop::pointerMoves() {
    QFETCH(QPoint, requested);
    QFETCH(QPoint, expected);
    QCOMPARE(desktop_->input().movePointer(requested.x(), requested.y()).status(), platform::Status::Ok);
    QCOMPARE(xdotoolPointer(), expected);
    int x = 0, y = 0;
    QCOMPARE(desktop_->pointer().pointerPosition(x, y).status(), platform::Status::Ok);
    QCOMPARE(QPoint(x, y), expected);
}

// Virtual key codes go in and X keysyms come out: 0x41 without Shift arrives as 61, a lowercase a.
void X11Desktop::keysArrive_data() {
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<QString>("keySym"); // as the receiving window reports it, hexadecimal
    QTest::newRow("letter") << 0x41 << "61";
    QTest::newRow("keypad 5 even with NumLock off") << 0x65 << "ffb5";
    QTest::newRow("keypad decimal") << 0x6E << "ffae";
    QTest::newRow("keypad plus") << 0x6B << "ffab";
    QTest::newRow("keypad star") << 0x6A << "ffaa";
    QTest::newRow("main-row equals") << 0xBB << "3d";
    QTest::newRow("context-menu key") << 0x5D << "ff67";
    QTest::newRow("enter") << 0x0D << "ff0d";
    QTest::newRow("page down") << 0x22 << "ff56";
}

void X11Desktop::keysArrive() {
    QFETCH(int, virtualKey);
    QFETCH(QString, keySym);
    focusTarget();
    QCOMPARE(desktop_->input().key(virtualKey, true).status(), platform::Status::Ok);
    // The key is let go before anything is waited for, so a press that never arrives does not
    // leave it held for later rows.
    QCOMPARE(desktop_->input().key(virtualKey, false).status(), platform::Status::Ok);
    QVERIFY2(target_.waitFor("press " + keySym), qPrintable(target_.lines().join(", ")));
    QVERIFY(target_.waitFor("release ", 5000, true));
}

// The target reports clicks relative to its client area. Adding 50 and 150 to the client origin
// therefore gives "click 1 50 150" wherever the window manager put the window and however wide its
// frame is.
void X11Desktop::buttonsArriveAtClientOffset() {
    focusTarget();
    int x = 0, y = 0;
    QCOMPARE(desktop_->windows().clientOrigin(targetId_, x, y).status(), platform::Status::Ok);
    QCOMPARE(desktop_->input().movePointer(x + 50, y + 150).status(), platform::Status::Ok);
    desktop_->input().mouseButton(platform::MouseButton::Left, true);
    desktop_->input().mouseButton(platform::MouseButton::Left, false);
    QVERIFY2(target_.waitFor("click 1 50 150"), qPrintable(target_.lines().join(", ")));
    desktop_->input().mouseButton(platform::MouseButton::Right, true);
    desktop_->input().mouseButton(platform::MouseButton::Right, false);
    QVERIFY(target_.waitFor("click 2 50 150"));
}

// Names match whole and with their letter case, against the title or either part of the window
// class. An empty name finds nothing.
void X11Desktop::findsWindows_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("instance name") << "rvxtarget" << true;
    QTest::newRow("class name") << "Rvxtarget" << true;
    QTest::newRow("exact title") << kTitle << true;
    QTest::newRow("part of the title") << "Rvx platform" << false;
    QTest::newRow("title in another letter case") << "rvx platform target" << false;
    QTest::newRow("nothing") << "no such window anywhere" << false;
    QTest::newRow("empty") << "" << false;
}

void X11Desktop::findsWindows() {
    QFETCH(QString, name);
    QFETCH(bool, found);
    platform::WindowId id = 0;
    QCOMPARE(desktop_->windows().findWindow(name.toStdString(), id).status(), platform::Status::Ok);
    QCOMPARE(id, found ? targetId_ : platform::WindowId(0));
}

void X11Desktop::showRestoresMinimisedWindow() {
    // With --sync xdotool returns only once the window is minimised, so the next check does not
    // race the window manager.
    runTool("xdotool", {"windowminimize", "--sync", QString::number(targetId_)});
    QVERIFY(activeWindow() != targetId_);
    focusTarget();
    QVERIFY(runTool("xprop", {"-id", QString::number(targetId_), "WM_STATE"}).contains("Normal"));
}

void X11Desktop::hotkeyReachesProgram() {
    QList<int> pressed;
    desktop_->hotkeys().setHotkeyHandler([&](int id) { pressed.append(id); });
    // Only the letter is passed; Ctrl is implied, and 3 is the id the handler gets back.
    QCOMPARE(desktop_->hotkeys().registerHotkey(3, 'E').status(), platform::Status::Ok);
    focusTarget(); // another program has the focus
    runTool("xdotool", {"key", "ctrl+e"});
    QTRY_COMPARE(pressed, QList<int>{3});
    // Also while NumLock or CapsLock is on.
    runTool("xdotool", {"key", "Num_Lock", "ctrl+e", "Num_Lock"});
    // The second press of the lock key switches it off again for the tests that follow.
    runTool("xdotool", {"key", "Caps_Lock", "ctrl+e", "Caps_Lock"});
    QTRY_COMPARE(pressed, (QList<int>{3, 3, 3}));
    // Another modifier with Ctrl is not the hotkey.
    runTool("xdotool", {"key", "ctrl+shift+e"});
    // A press that must not come cannot be waited for, so events are handled for 200 ms before
    // counting.
    QTest::qWait(200);
    QCOMPARE(pressed.size(), 3);
    QVERIFY(!target_.lines().contains("press 65")); // the program had the key, not the focused window
    desktop_->hotkeys().unregisterHotkey(3);
    // The handler captured the local list by reference and must not outlive it.
    desktop_->hotkeys().setHotkeyHandler(nullptr);
}

void X11Desktop::releasedHotkeyGoesToFocusedWindow() {
    int pressed = 0;
    desktop_->hotkeys().setHotkeyHandler([&](int) { ++pressed; });
    QCOMPARE(desktop_->hotkeys().registerHotkey(9, '3').status(), platform::Status::Ok);
    QCOMPARE(desktop_->hotkeys().unregisterHotkey(9).status(), platform::Status::Ok);
    focusTarget();
    runTool("xdotool", {"key", "ctrl+3"});
    // 33 is the keysym of the digit 3. Its arrival shows the key was delivered, which gives the
    // zero count below its meaning.
    QVERIFY(target_.waitFor("press 33"));
    QCOMPARE(pressed, 0);
    desktop_->hotkeys().setHotkeyHandler(nullptr);
}

void X11Desktop::hotkeyHeldElsewhereFails() {
    TargetWindow holder(QStringLiteral("Rvx hotkey holder"), 'G');
    QVERIFY(holder.start());
    // The other process must have its grab before this one asks, or the registration here could
    // succeed.
    QVERIFY(holder.waitFor("held"));
    QCOMPARE(desktop_->hotkeys().registerHotkey(4, 'G').status(), platform::Status::Failed);
    runTool("xdotool", {"key", "ctrl+g"});
    QVERIFY(holder.waitFor("hotkey")); // the key still reaches the program that holds it
}

// The executable also serves as the target window, so that role is settled before a desktop is set
// up. The desktop must exist before QApplication connects to a display, and the test object comes
// last because its members create the platform.
int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    X11Desktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11desktop.moc"
