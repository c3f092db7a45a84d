// The Wayland desktop on a headless sway (wlroots), as its users use it: console scripts move the pointer, click,
// press keys and chords in a Wayland window that logs what it receives and paints known colours, grab the screen
// (compared with grim), set and read the clipboard (compared with wl-clipboard), find and raise windows by class
// and by title, and the program's window takes a hotkey that starts a run. sway, the windows and the tools are
// started and stopped here, by process id, as a user of the tests' own.
#include "support/compositoruser.h"
#include "support/hotkeyrun.h"
#include "support/paintedinput.h"
#include "support/programrun.h"
#include "support/testprocess.h"
#include "support/xclipboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <signal.h>

class WaylandOnSway : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void reportNamesTheServices();
    void pointerKeysAndChords();
    void typedTextArrives();
    void grabsMatchGrim();
    void clipboardBothWaysAndPastTheRun();
    void windowsByClassAndTitle();
    void hotkeyStartsARun();

private:
    QProcessEnvironment session(const QProcessEnvironment& extra = QProcessEnvironment()) const;
    ConsoleResult runScript(const QByteArray& script, const QStringList& arguments = {"--console"});
    QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
    QJsonObject focusedWindow();
    void startWindow(TestProcess& window, const QString& appId, const QString& title);

    CompositorUser user_;
    TestProcess sway_;
    TestProcess windowA_;
    QString swaySocket_;
};

QProcessEnvironment WaylandOnSway::session(const QProcessEnvironment& extra) const {
    QProcessEnvironment environment;
    environment.insert("WAYLAND_DISPLAY", "wayland-1");
    environment.insert("SWAYSOCK", swaySocket_);
    environment.insert("RENDAVOXIL_HOME", user_.homeFolder());
    environment.insert(extra);
    return user_.environment(environment);
}

void WaylandOnSway::initTestCase() {
    QString why;
    if (!user_.prepare(why)) QSKIP(qPrintable(why));
    for (const char* program : {"sway", "grim", "wl-copy", "wl-paste", "swaymsg", "setpriv"})
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program); // tools/deps.sh installs them
    const QString config =
        user_.writeFile("sway.conf", "output HEADLESS-1 mode 1920x1080 position 0 0\ndefault_border none\n"
                                     "xwayland disable\n");
    QProcessEnvironment compositor;
    compositor.insert("WLR_BACKENDS", "headless");
    compositor.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    compositor.insert("WLR_RENDERER", "pixman");
    sway_.process().setProcessChannelMode(QProcess::MergedChannels);
    user_.start(sway_.process(), "sway", {"-c", config}, user_.environment(compositor));
    QVERIFY(sway_.process().waitForStarted(5000));
    const QDir run(user_.runtimeFolder());
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(run.filePath("wayland-1")) && !run.entryList({"sway-ipc.*.sock"}, QDir::System).isEmpty(), 15000);
    swaySocket_ = run.filePath(run.entryList({"sway-ipc.*.sock"}, QDir::System).first());
    startWindow(windowA_, "rvxpainted", "Painted A");
    QVERIFY(windowA_.waitForLine("painted 1920 1080")); // alone, it fills the screen
}

void WaylandOnSway::cleanupTestCase() {
    windowA_.stop();
    sway_.stop();
}

// sway has been seen to end without a word: that is said before a test blames the program.
void WaylandOnSway::init() {
    QVERIFY2(sway_.process().state() == QProcess::Running, qPrintable("sway ended: " + sway_.lines().join('\n')));
}

void WaylandOnSway::startWindow(TestProcess& window, const QString& appId, const QString& title) {
    user_.start(window.process(), RVX_PAINTED_CLIENT, {appId, title}, session());
    QVERIFY(window.process().waitForStarted(5000));
}

ConsoleResult WaylandOnSway::runScript(const QByteArray& script, const QStringList& arguments) {
    return user_.runScript(script, session(), arguments);
}

QString WaylandOnSway::tool(const QString& program, const QStringList& arguments, int* exitCode) {
    const ConsoleResult result = user_.run(program, arguments, session(), 30000);
    if (exitCode) *exitCode = result.exitCode;
    return result.out;
}

QJsonObject WaylandOnSway::focusedWindow() {
    QList<QJsonObject> nodes{QJsonDocument::fromJson(tool("swaymsg", {"-t", "get_tree"}).toUtf8()).object()};
    while (!nodes.isEmpty()) {
        const QJsonObject node = nodes.takeFirst();
        if (node.value("focused").toBool()) return node;
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue& child : node.value(children).toArray())
                nodes.append(child.toObject());
    }
    return QJsonObject();
}

void WaylandOnSway::reportNamesTheServices() {
    const ConsoleResult report = RunProgram(user_.options(RENDAVOXIL_BINARY, {"--platform"}, session()), 30000);
    QCOMPARE(report.exitCode, 0);
    QVERIFY2(report.out.startsWith("desktop: Wayland: sway (reached)\n"), qPrintable(report.out));
    for (const char* line : {"\ninput: +wlroots: zwlr_virtual_pointer_v1", "\nscreen grab: +wlroots: zwlr_screencopy",
                             "\nwindows: +wlroots: zwlr_foreign_toplevel", "\nhotkeys: +sway: ",
                             "\nclipboard: +wlroots: zwlr_data_control", "\nrecording: +not available: 录制键鼠"})
        QVERIFY2(report.out.contains(QRegularExpression(line)), line);
}

// Into the one window, which fills the screen: its own coordinates are the screen's.
void WaylandOnSway::pointerKeysAndChords() {
    windowA_.takeInput();
    const ConsoleResult run = runScript("printf(var_mouse)\n");
    QCOMPARE(run.exitCode, 1); // nothing moved the pointer yet: the desktop cannot tell where it is
    QVERIFY2(run.err.contains("读取鼠标位置在此桌面(Wayland: sway)上不可用"), qPrintable(run.err));

    const ConsoleResult keys = runScript("mouse(300,200)\n" + clicksAndKeysScript() + "printf(var_mouse)\n");
    QCOMPARE(keys.err, QString());
    QCOMPARE(keys.out, QStringLiteral("300,200\n")); // the last position the program set
    const QStringList expected = clicksAndKeysEvents(300, 200, false);
    QStringList received;
    QTRY_COMPARE_WITH_TIMEOUT((received += windowA_.takeInput(), received), expected, 5000);
}

// Any text, with keymaps made for it (more different characters than one keymap holds take two); the program's
// own keymap is back for the keys after it.
void WaylandOnSway::typedTextArrives() {
    QString ideographs;
    for (char16_t c = 0x4e00; c < 0x4e00 + 300; ++c)
        ideographs += QChar(c);
    const QString first = QString::fromUtf8("Hello, World! @€ Zoë 你好 😀"), second = "\tend " + ideographs;
    const QString text = first + "\n" + second;
    const int seen = windowA_.lines().size();
    // "\n" after a "+" is a line feed; the tab is written as it is.
    const ConsoleResult run =
        runScript(("typetext(\"" + first + "\" + \"\\n\" + \"" + second + "\")\nkeyboard(\"a\")\n").toUtf8());
    QCOMPARE(run.err, QString());
    QTRY_VERIFY_WITH_TIMEOUT(windowA_.lines().mid(seen).contains("key a pressed ctrl=0 shift=0"), 10000);
    QByteArray typed;
    for (const QString& line : windowA_.lines().mid(seen))
        if (line.startsWith("typed ")) typed += QByteArray::fromHex(line.mid(6).toLatin1());
    QString expected = text + "a";
    QCOMPARE(QString::fromUtf8(typed).replace('\r', '\n'), expected);
}

void WaylandOnSway::grabsMatchGrim() {
    const QString work = user_.workFolder();
    const ConsoleResult grab = runScript(QStringLiteral("captrue(100,100,199,149,\"%1/ours.png\")\n"
                                                        "captrue(1949,1079,1900,1070,\"%1/edge.bmp\")\n")
                                             .arg(work)
                                             .toUtf8());
    QCOMPARE(grab.err, QString());
    tool("grim", {"-g", "100,100 100x50", work + "/grim.png"});
    const QImage ours = QImage(work + "/ours.png").convertToFormat(QImage::Format_RGB32);
    const QImage theirs = QImage(work + "/grim.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(ours.size(), QSize(100, 50));
    QCOMPARE(ours, theirs);
    QCOMPARE(ours.pixel(0, 0), qRgb(255, 0, 0)); // the window's left half
    // Past the screen's edge the picture goes on, in zero-valued pixels.
    const QImage edge = QImage(work + "/edge.bmp").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(edge.size(), QSize(50, 10));
    QCOMPARE(edge.pixel(5, 5), qRgb(0, 255, 0)); // the window's bottom band
    QCOMPARE(edge.pixel(30, 5), qRgb(0, 0, 0));
}

void WaylandOnSway::clipboardBothWaysAndPastTheRun() {
    // Through a pipe, which ends with the run: the holder that keeps the text does not keep the pipe open.
    const QString script = user_.writeFile("clipboard.rvx", "clipboard(\"片段 text\")\nprintf(\"set\")\n");
    const ConsoleResult piped = RunProgram(
        user_.options("sh", {"-c", QStringLiteral("'%1' --console '%2' | cat").arg(RENDAVOXIL_BINARY, script)},
                      session()),
        20000);
    QCOMPARE(piped.out, QStringLiteral("set\n"));
    QVERIFY(!piped.timedOut);
    // The run has ended; the text stays for whoever pastes it, with a holder the run left.
    QCOMPARE(tool("wl-paste", {"-n"}), QStringLiteral("片段 text"));
    const auto holdsHere = [this] {
        for (const QString& file : ClipboardHolderFiles())
            if (file.startsWith(user_.runtimeFolder())) return true;
        return false;
    };
    QVERIFY(holdsHere());

    TestProcess copier;
    user_.start(copier.process(), "wl-copy", {"--foreground", "from another program"}, session());
    QVERIFY(copier.process().waitForStarted(5000));
    QTRY_COMPARE(tool("wl-paste", {"-n"}), QStringLiteral("from another program"));
    QCOMPARE(runScript("printf(var_clipboard)\n").out, QStringLiteral("from another program\n"));
    // The program's holder let go when another program took the clipboard.
    QTRY_VERIFY(!holdsHere());

    QCOMPARE(runScript("clipboard(\"\")\nprintf(\"[\"+var_clipboard+\"]\")\n").out, QStringLiteral("[]\n"));
    int pasted = 0;
    tool("wl-paste", {"-n"}, &pasted);
    QVERIFY(pasted != 0); // nothing on the clipboard
}

void WaylandOnSway::windowsByClassAndTitle() {
    TestProcess windowB;
    startWindow(windowB, "rvxother", "Painted B");
    QVERIFY(windowB.waitForLine("painted 960 1080")); // beside A, on the right
    QTRY_COMPARE(focusedWindow().value("name").toString(), QStringLiteral("Painted B"));

    QCOMPARE(runScript("showwindow(\"rvxpainted\")\nshowwindow(\"no such window\")\n").err, QString());
    QTRY_COMPARE(focusedWindow().value("name").toString(), QStringLiteral("Painted A"));

    windowB.takeInput();
    const ConsoleResult byTitle =
        runScript("showwindow(\"Painted B\", 10, 20)\nmouse(\"leftclick\")\nprintf(var_mouse)\n");
    QCOMPARE(byTitle.err, QString());
    QCOMPARE(byTitle.out, QStringLiteral("970,20\n"));
    QStringList clicks;
    QTRY_COMPARE((clicks += windowB.takeInput(), clicks),
                 (QStringList{"button 272 pressed 10 20", "button 272 released 10 20"}));
    QTRY_COMPARE(focusedWindow().value("name").toString(), QStringLiteral("Painted B"));
    windowB.stop();
    QVERIFY(windowA_.waitForLine("painted 1920 1080"));
}

// The program's own window on Wayland takes Ctrl+E while another window has the focus and runs its script.
void WaylandOnSway::hotkeyStartsARun() {
    const QString marker = WriteCtrlEScript(user_);
    QVERIFY(!marker.isEmpty());
    TestProcess window;
    user_.start(window.process(), RENDAVOXIL_BINARY, {}, session());
    QVERIFY(window.process().waitForStarted(5000));
    QTRY_COMPARE_WITH_TIMEOUT(focusedWindow().value("app_id").toString(), QStringLiteral("rendavoxil"), 15000);
    QCOMPARE(runScript("showwindow(\"rvxpainted\")\n").err, QString());
    QTRY_COMPARE(focusedWindow().value("name").toString(), QStringLiteral("Painted A"));
    // The window binds its keys before it shows; should a press come first all the same, it is pressed again.
    const QStringList focusedWindowGot = PressCtrlEUntilRun(user_, session(), windowA_, marker);
    QTRY_VERIFY(QFile::exists(marker));
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("by ctrl e"));
    QVERIFY(!focusedWindowGot.contains("key e pressed ctrl=1 shift=0")); // sway keeps it from the focused window
    window.stop();
}

QTEST_GUILESS_MAIN(WaylandOnSway)
#include "tst_waylandsway.moc"
