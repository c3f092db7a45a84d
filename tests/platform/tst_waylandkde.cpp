// The Wayland desktop on a headless KWin (KDE Plasma's compositor, its virtual backend), as its users use it:
// console scripts move the pointer and read where it is, click, press keys and chords in a Wayland window that
// logs what it receives, find and raise windows by class and by title, set and read the clipboard (compared with
// wl-clipboard), grab the screen or say why KWin cannot, and the program's window takes a hotkey that starts a
// run and gives the key back when it is killed. One KWin, on a session bus of its own, serves every test; it,
// the windows and the tools are started and stopped here, by process id, as a user of the tests' own.
#include "support/compositoruser.h"
#include "support/hotkeyrun.h"
#include "support/paintedinput.h"
#include "support/programrun.h"
#include "support/testprocess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char kSocket[] = "wayland-rvx";

// The last "focus in" or "focus out" a window wrote.
QString lastFocus(TestProcess& window) {
    const QStringList lines = window.lines();
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(QLatin1String("focus "))) return lines[i];
    return QString();
}

} // namespace

class WaylandOnKde : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void reportNamesTheServices();
    void pointerKeysAndChords();
    void typedTextOfTheLayout();
    void windowsByClassAndTitle();
    void clipboardBothWays();
    void grabOrWhyNot();
    void inputRefusedSaysWhy();
    void hotkeyStartsARunAndIsGivenBack();

private:
    QProcessEnvironment session() const;
    ConsoleResult runScript(const QByteArray& script) { return user_.runScript(script, session()); }
    ConsoleResult tool(const QString& program, const QStringList& arguments) {
        return user_.run(program, arguments, session(), 30000);
    }
    // The test's window, which logs what it receives and paints known colours.
    void startWindow(TestProcess& window, const QString& appId, const QString& title) {
        user_.start(window.process(), RVX_PAINTED_CLIENT, {appId, title}, session());
    }

    CompositorUser user_;
    TestProcess bus_;
    TestProcess kwin_;
    TestProcess windowA_;
    QString platformReport_;
};

QProcessEnvironment WaylandOnKde::session() const {
    QProcessEnvironment environment;
    environment.insert("WAYLAND_DISPLAY", kSocket);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + user_.runtimeFolder() + "/bus");
    environment.insert("XDG_CURRENT_DESKTOP", "KDE"); // as a Plasma session says
    environment.insert("RENDAVOXIL_HOME", user_.homeFolder());
    return user_.environment(environment);
}

void WaylandOnKde::initTestCase() {
    QString why;
    if (!user_.prepare(why)) QSKIP(qPrintable(why));
    for (const char* program : {"kwin_wayland", "dbus-daemon", "wl-copy", "wl-paste", "setpriv"})
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program); // tools/deps.sh installs them
    // The installed kwin_wayland carries a file capability that containers may not grant, and then it cannot be
    // started at all; a copy has none. Its Qt platform plugin wants the name kwin_wayland.
    const QString kwin = user_.workFolder() + "/kwin/kwin_wayland";
    QVERIFY(QDir().mkpath(user_.workFolder() + "/kwin"));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("kwin_wayland"), kwin));
    QVERIFY(QFile::setPermissions(kwin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));

    const QString busSocket = user_.runtimeFolder() + "/bus";
    bus_.process().setProcessChannelMode(QProcess::MergedChannels);
    user_.start(bus_.process(), "dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + busSocket},
                user_.environment(QProcessEnvironment()));
    QVERIFY(bus_.process().waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(busSocket), 10000);

    QProcessEnvironment compositor = session();
    compositor.remove("WAYLAND_DISPLAY");
    compositor.insert("QT_QPA_PLATFORM", "wayland-org.kde.kwin.qpa");
    compositor.insert("KWIN_COMPOSE", "Q"); // QPainter: there is no GPU
    kwin_.process().setProcessChannelMode(QProcess::MergedChannels);
    user_.start(kwin_.process(), kwin,
                {"--virtual", "--width", "1280", "--height", "720", "--socket", kSocket, "--no-lockscreen"},
                compositor);
    QVERIFY(kwin_.process().waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(user_.runtimeFolder() + "/" + kSocket), 20000);
    // KWin takes its bus name once its scripting and its shortcuts are ready.
    QTRY_VERIFY_WITH_TIMEOUT(
        (platformReport_ = tool(RENDAVOXIL_BINARY, {"--platform"}).out).contains("\nhotkeys:      kde: "), 20000);

    startWindow(windowA_, "rvxpainted", "Painted A");
    QVERIFY(windowA_.waitForLine("painted 640 480")); // in the middle of the screen
    QTRY_COMPARE(lastFocus(windowA_), QStringLiteral("focus in"));
}

void WaylandOnKde::cleanupTestCase() {
    windowA_.stop();
    kwin_.stop();
    bus_.stop();
}

void WaylandOnKde::init() {
    QVERIFY2(kwin_.process().state() == QProcess::Running, qPrintable("KWin ended: " + kwin_.lines().join('\n')));
}

void WaylandOnKde::reportNamesTheServices() {
    QVERIFY2(platformReport_.startsWith("desktop: Wayland: KDE (reached)\n"), qPrintable(platformReport_));
    for (const char* line :
         {"\ninput: +kde: org_kde_kwin_fake_input", "\npointer: +kde: KWin scripts", "\nwindows: +kde: KWin scripts",
          "\nhotkeys: +kde: KWin scripts", "\nclipboard: +wlroots: zwlr_data_control",
          "\nscreen grab: +(kde: org.kde.KWin.ScreenShot2|not available: 截取屏幕在此桌面\\(Wayland: "
          "KDE\\)上不可用：KWin)",
          "\nrecording: +not available: 录制键鼠在此桌面\\(Wayland: KDE\\)上不可用"})
        QVERIFY2(platformReport_.contains(QRegularExpression(line)), line);
    // The entry that lets this copy of the program use KWin's fake input.
    const QStringList entries =
        QDir(user_.homeFolder() + "/.local/share/applications").entryList({"rendavoxil-kwin-*.desktop"});
    QCOMPARE(entries.size(), 1);
}

void WaylandOnKde::pointerKeysAndChords() {
    // KWin tells where the pointer is, wherever it went.
    const ConsoleResult moved = runScript("mouse(100,100)\nprintf(var_mouse)\nmouse(5000,-20)\nprintf(var_mouse)\n");
    QCOMPARE(moved.err, QString());
    QCOMPARE(moved.out, QStringLiteral("100,100\n1279,0\n")); // held inside the screen

    windowA_.takeInput();
    const ConsoleResult keys = runScript("showwindow(\"rvxpainted\", 10, 20)\n" + clicksAndKeysScript());
    QCOMPARE(keys.err, QString());
    // The keypad 5 types its digit with NumLock off: NumLock goes on for each of its events.
    const QStringList expected = clicksAndKeysEvents(10, 20, true);
    QStringList received;
    QTRY_COMPARE_WITH_TIMEOUT((received += windowA_.takeInput(), received), expected, 5000);
}

// Text is typed with the keys of KWin's layout (US here), Shift held where the layout wants it; a character the
// layout has no key for stops the statement before anything is typed.
void WaylandOnKde::typedTextOfTheLayout() {
    const auto typedSince = [this](int seen) {
        QByteArray typed;
        for (const QString& line : windowA_.lines().mid(seen))
            if (line.startsWith("typed ")) typed += QByteArray::fromHex(line.mid(6).toLatin1());
        return QString::fromUtf8(typed).replace('\r', '\n');
    };
    QCOMPARE(runScript("showwindow(\"rvxpainted\")\n").err, QString());
    int seen = windowA_.lines().size();
    const ConsoleResult typed =
        runScript("typetext(\"Hello, World! @#~ {x}\" + \"\\n\" + \"\tend\")\nkeyboard(\"a\")\n");
    QCOMPARE(typed.err, QString());
    QTRY_VERIFY(windowA_.lines().mid(seen).contains("key a pressed ctrl=0 shift=0"));
    QCOMPARE(typedSince(seen), QStringLiteral("Hello, World! @#~ {x}\n\tenda"));

    seen = windowA_.lines().size();
    const ConsoleResult refused = runScript("typetext(\"ab 你好\")\nkeyboard(\"a\")\n");
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("typetext无法输入：字符 你 在 KWin 当前的键盘布局上没有键"), qPrintable(refused.err));
    QTest::qWait(300);
    QCOMPARE(typedSince(seen), QString()); // not even "ab", and the run ended before the key
}

void WaylandOnKde::windowsByClassAndTitle() {
    TestProcess windowB;
    startWindow(windowB, "rvxother", "Painted B");
    QVERIFY(windowB.waitForLine("painted 640 480"));
    QTRY_COMPARE(lastFocus(windowB), QStringLiteral("focus in")); // a new window takes the focus

    QCOMPARE(runScript("showwindow(\"rvxpainted\")\nshowwindow(\"no such window\")\n").err, QString());
    QTRY_COMPARE(lastFocus(windowA_), QStringLiteral("focus in"));
    QCOMPARE(lastFocus(windowB), QStringLiteral("focus out"));

    // By title, raised over A, whose window it overlaps: the click lands in B's client area.
    windowB.takeInput();
    QCOMPARE(runScript("showwindow(\"Painted B\", 10, 20)\nmouse(\"leftclick\")\n").err, QString());
    QStringList clicks;
    QTRY_COMPARE((clicks += windowB.takeInput(), clicks),
                 (QStringList{"button 272 pressed 10 20", "button 272 released 10 20"}));
    QCOMPARE(lastFocus(windowB), QStringLiteral("focus in"));
    windowB.stop();
    QTRY_COMPARE(lastFocus(windowA_), QStringLiteral("focus in"));
}

void WaylandOnKde::clipboardBothWays() {
    QCOMPARE(runScript("clipboard(\"片段 text\")\n").exitCode, 0);
    QCOMPARE(tool("wl-paste", {"-n"}).out, QStringLiteral("片段 text")); // after the run, from its holder

    TestProcess copier;
    user_.start(copier.process(), "wl-copy", {"--foreground", "from another program"}, session());
    QVERIFY(copier.process().waitForStarted(5000));
    QTRY_COMPARE(tool("wl-paste", {"-n"}).out, QStringLiteral("from another program"));
    QCOMPARE(runScript("printf(var_clipboard)\n").out, QStringLiteral("from another program\n"));

    QCOMPARE(runScript("clipboard(\"\")\n").exitCode, 0);
    // wl-paste waits in vain for KWin to say that the clipboard is empty: the next run reads it.
    QCOMPARE(runScript("printf(\"[\"+var_clipboard+\"]\")\n").out, QStringLiteral("[]\n"));
}

// KWin grabs only while it composites with OpenGL; a machine without a GPU gets the reason, never a picture.
void WaylandOnKde::grabOrWhyNot() {
    const QString picture = user_.workFolder() + "/grab.png";
    const ConsoleResult grab = runScript(QStringLiteral("captrue(320,120,329,129,\"%1\")\n").arg(picture).toUtf8());
    if (platformReport_.contains("\nscreen grab:  kde: ")) {
        QCOMPARE(grab.err, QString());
        const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(10, 10));
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0)); // window A's red half, at its corner
        return;
    }
    QCOMPARE(grab.exitCode, 1);
    QVERIFY2(grab.err.contains("截取屏幕在此桌面(Wayland: KDE)上不可用：KWin 以 qpainter 合成，而它的截屏接口"
                               "(org.kde.KWin.ScreenShot2)只在 OpenGL 合成时才有"),
             qPrintable(grab.err));
    QVERIFY(!QFile::exists(picture));
}

// A copy of the program that KWin has no desktop entry for, and that cannot write one, says why it has no input.
void WaylandOnKde::inputRefusedSaysWhy() {
    const QString copy = user_.workFolder() + "/elsewhere/rendavoxil";
    QVERIFY(QDir().mkpath(user_.workFolder() + "/elsewhere"));
    QVERIFY(QFile::copy(RENDAVOXIL_BINARY, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(RENDAVOXIL_BINARY)));
    QProcessEnvironment environment = session();
    environment.insert("XDG_DATA_HOME", "/proc/rendavoxil-nowhere");
    const ConsoleResult refused =
        user_.run(copy, {"--console", user_.writeFile("refused.rvx", "mouse(10,10)\n")}, environment);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("模拟键鼠在此桌面(Wayland: KDE)上不可用：KWin 不让本程序使用模拟输入"
                                  "(org_kde_kwin_fake_input)，它只让桌面文件里列出这个接口的程序使用：本程序无法写入 "
                                  "/proc/rendavoxil-nowhere/applications/rendavoxil-kwin-"),
             qPrintable(refused.err));
}

// The program's own window on KWin takes Ctrl+E while another window has the focus; killed, it leaves the key to
// the window again.
void WaylandOnKde::hotkeyStartsARunAndIsGivenBack() {
    const QString marker = WriteCtrlEScript(user_);
    QVERIFY(!marker.isEmpty());
    TestProcess window;
    user_.start(window.process(), RENDAVOXIL_BINARY, {}, session());
    QVERIFY(window.process().waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(lastFocus(windowA_), QStringLiteral("focus out"), 15000); // the window is up
    QCOMPARE(runScript("showwindow(\"rvxpainted\")\n").err, QString());
    QTRY_COMPARE(lastFocus(windowA_), QStringLiteral("focus in"));
    // The window takes its keys as it starts; should a press come first all the same, it is pressed again.
    const QStringList focusedWindowGot = PressCtrlEUntilRun(user_, session(), windowA_, marker);
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("by ctrl e"));
    QVERIFY(!focusedWindowGot.contains("key e pressed ctrl=1 shift=0")); // KWin keeps it from the focused window

    // Killed, the window cannot take its shortcuts away; the first press finds it gone and lets the key go.
    window.stop();
    QStringList got;
    for (int attempt = 0; attempt < 3 && !got.contains("key e pressed ctrl=1 shift=0"); ++attempt) {
        runScript("keyboard(\"ctrl+e\")\n");
        // The chord has ended once Ctrl is up; whether E reached the window is known then.
        (void)QTest::qWaitFor(
            [&] { return (got += windowA_.takeInput()).contains("key Control_L released ctrl=1 shift=0"); }, 2000);
        got.removeAll("key Control_L released ctrl=1 shift=0");
    }
    QVERIFY2(got.contains("key e pressed ctrl=1 shift=0"), qPrintable(got.join('\n')));
}

QTEST_GUILESS_MAIN(WaylandOnKde)
#include "tst_waylandkde.moc"
