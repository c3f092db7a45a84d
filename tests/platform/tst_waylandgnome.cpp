// The Wayland desktop on a headless GNOME Shell, as its users use it: the program installs its shell extension,
// console scripts move the pointer, click, press keys and chords in a Wayland window that logs what it receives
// and paints known colours, grab the screen (every pixel compared with the painting, through screen casts and
// through the portal's screenshots), set and read the clipboard (compared with wl-clipboard), find and raise
// windows by class and by title; the program's window takes a hotkey that starts a run, also after GNOME Shell
// restarted the extension, and without the extension the services say how to get it. The session and every
// program in it are started and stopped here, by process id.
#include "support/gnomesession.h"
#include "support/paintedinput.h"
#include "support/programrun.h"
#include "support/testprocess.h"
#include "support/xclipboard.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <signal.h>

namespace {

const char* const kBusName = "rvx-gnome-test";

// The painted window's colour at one of its own points (tests/wayland/paintedclient.cpp).
// The keys and buttons a window received since the last look, but for the key without a symbol that a new
// remote-desktop session of the program taps to make its keyboard (a window ignores it).
QStringList inputOf(TestProcess& window) {
    QStringList input = window.takeInput();
    input.erase(std::remove_if(input.begin(), input.end(),
                               [](const QString& line) { return line.startsWith("key NoSymbol "); }),
                input.end());
    return input;
}

QRgb painted(int x, int y, int width, int height) {
    if (y >= height - 20) return qRgb(0, 255, 0);
    return x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
}

} // namespace

class WaylandOnGnome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void extensionInstalledByTheProgram();
    void pointerKeysAndChords();
    void typesWhatTheLayoutHas();
    void grabsMatchThePainting();
    void portalAsksTheUserOncePerRun();
    void clipboardBothWaysAndPastTheRun();
    void windowsByClassAndTitle();
    void hotkeyStartsARunAndOutlivesTheExtension();

private:
    ConsoleResult runScript(const QByteArray& script, const QProcessEnvironment& extra = QProcessEnvironment());
    QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    // The windows as the extension lists them, by title.
    QMap<QString, QJsonObject> windows();
    void startWindow(TestProcess& window, const QString& appId, const QString& title);
    // A keyboard on the seat, through a remote-desktop session of the test's own: wl-clipboard needs one.
    bool holdKeyboard();
    void dropKeyboard();
    bool switchExtension(bool on);

    GnomeSession session_;
    QDBusConnection bus_{QString()};
    TestProcess windowA_;
    QString keyboardSession_;
    int scripts_ = 0;
};

void WaylandOnGnome::initTestCase() {
    for (const char* program : {"gnome-shell", "pipewire", "wireplumber", "dbus-daemon", "wl-copy", "wl-paste"})
        QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(), program); // tools/deps.sh installs them
    QString why;
    QVERIFY2(session_.start(why), qPrintable(why));
    bus_ = QDBusConnection::connectToBus(session_.sessionBus(), kBusName);
    QVERIFY(bus_.isConnected());
    startWindow(windowA_, "rvx-painted", "Painted A");
    QVERIFY(windowA_.waitForLine("painted 640 480"));
    QTRY_VERIFY(windows().contains("Painted A"));
}

void WaylandOnGnome::cleanupTestCase() {
    dropKeyboard();
    windowA_.stop();
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(kBusName);
    session_.stop();
}

void WaylandOnGnome::init() {
    QVERIFY2(session_.shellRuns(), qPrintable("GNOME Shell ended: " + session_.shellLog()));
}

void WaylandOnGnome::startWindow(TestProcess& window, const QString& appId, const QString& title) {
    window.process().setProcessEnvironment(session_.environment());
    window.process().start(RVX_PAINTED_CLIENT, {appId, title});
    QVERIFY(window.process().waitForStarted(5000));
}

ConsoleResult WaylandOnGnome::runScript(const QByteArray& script, const QProcessEnvironment& extra) {
    const QString path = session_.workFolder() + QStringLiteral("/script%1.rvx").arg(++scripts_);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return ConsoleResult();
    file.close();
    return RunProgram(session_.options(RENDAVOXIL_BINARY, {"--console", path}, extra), 60000);
}

QString WaylandOnGnome::tool(const QString& program, const QStringList& arguments, int* exitCode) {
    const ConsoleResult result = RunProgram(session_.options(program, arguments), 30000);
    if (exitCode) *exitCode = result.exitCode;
    return result.out;
}

QDBusMessage WaylandOnGnome::call(const QString& service, const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus_.call(message, QDBus::Block, 10000);
}

QMap<QString, QJsonObject> WaylandOnGnome::windows() {
    const QDBusMessage reply =
        call("org.rendavoxil.Shell", "/org/rendavoxil/Shell", "org.rendavoxil.Shell", "ListWindows");
    QMap<QString, QJsonObject> byTitle;
    if (reply.type() != QDBusMessage::ReplyMessage) return byTitle;
    for (const QJsonValue& window : QJsonDocument::fromJson(reply.arguments().value(0).toString().toUtf8()).array())
        byTitle.insert(window.toObject().value("title").toString(), window.toObject());
    return byTitle;
}

bool WaylandOnGnome::holdKeyboard() {
    const QString remote = "org.gnome.Mutter.RemoteDesktop";
    const QDBusMessage created = call(remote, "/org/gnome/Mutter/RemoteDesktop", remote, "CreateSession");
    keyboardSession_ = created.arguments().value(0).value<QDBusObjectPath>().path();
    const QString session = remote + ".Session";
    if (keyboardSession_.isEmpty() ||
        call(remote, keyboardSession_, session, "Start").type() != QDBusMessage::ReplyMessage)
        return false;
    // The seat's keyboard comes with the session's first key.
    call(remote, keyboardSession_, session, "NotifyKeyboardKeycode", {42u, true});
    call(remote, keyboardSession_, session, "NotifyKeyboardKeycode", {42u, false});
    QTest::qWait(200); // for the windows to take it
    return true;
}

void WaylandOnGnome::dropKeyboard() {
    if (keyboardSession_.isEmpty()) return;
    call("org.gnome.Mutter.RemoteDesktop", keyboardSession_, "org.gnome.Mutter.RemoteDesktop.Session", "Stop");
    keyboardSession_.clear();
}

bool WaylandOnGnome::switchExtension(bool on) {
    const QDBusMessage done = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                                   on ? "EnableExtension" : "DisableExtension", {"rendavoxil@rendavoxil"});
    return done.type() == QDBusMessage::ReplyMessage &&
           QTest::qWaitFor([&] { return !windows().isEmpty() == on; }, 5000);
}

void WaylandOnGnome::extensionInstalledByTheProgram() {
    // The session was made with "rendavoxil --gnome-extension" before GNOME Shell started, which loaded it.
    QVERIFY2(session_.extensionReport().contains("已安装并启用"), qPrintable(session_.extensionReport()));
    const QString installed = session_.homeFolder() + "/.local/share/gnome-shell/extensions/rendavoxil@rendavoxil/";
    QVERIFY(QFile::exists(installed + "extension.js"));
    QFile metadata(installed + "metadata.json");
    QVERIFY(metadata.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(metadata.readAll()).object().value("version").toInt(), 1);
    // Asked again with the shell running: nothing to install, and it says so.
    const ConsoleResult again = RunProgram(session_.options(RENDAVOXIL_BINARY, {"--gnome-extension"}), 30000);
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains("已启用，正在运行"), qPrintable(again.out + again.err));

    const ConsoleResult report = RunProgram(session_.options(RENDAVOXIL_BINARY, {"--platform"}), 30000);
    QCOMPARE(report.exitCode, 0);
    QVERIFY2(report.out.startsWith("desktop: Wayland: GNOME (reached)\n"), qPrintable(report.out));
    for (const char* line : {"\ninput: +gnome: mutter's RemoteDesktop", "\nscreen grab: +gnome: mutter's ScreenCast",
                             "\nwindows: +gnome: the program's GNOME Shell extension",
                             "\npointer: +gnome: the program's GNOME Shell extension",
                             "\nhotkeys: +gnome: the program's GNOME Shell extension",
                             "\nclipboard: +wayland: wl_data_device", "\nrecording: +not available: 录制键鼠"})
        QVERIFY2(report.out.contains(QRegularExpression(line)), line);
}

// Into window A, raised first: its client area's corner is where the extension says.
void WaylandOnGnome::pointerKeysAndChords() {
    QCOMPARE(runScript("showwindow(\"Painted A\")\n").err, QString());
    QTRY_VERIFY(windows().value("Painted A").value("focused").toBool());
    const QJsonArray client = windows().value("Painted A").value("client").toArray();
    const int x = client[0].toInt() + 300, y = client[1].toInt() + 200;
    windowA_.takeInput();
    const ConsoleResult keys = runScript(QStringLiteral("mouse(%1,%2)\n").arg(x).arg(y).toUtf8() +
                                         clicksAndKeysScript() + "printf(var_mouse)\n");
    QCOMPARE(keys.err, QString());
    QCOMPARE(keys.out, QStringLiteral("%1,%2\n").arg(x).arg(y)); // where GNOME Shell says the pointer is
    // The keypad 5 types its digit with NumLock off: the lock is switched on around it and off again.
    const QStringList expected = clicksAndKeysEvents(300, 200, true);
    QStringList received;
    QTRY_VERIFY_WITH_TIMEOUT((received += inputOf(windowA_), received.size() >= expected.size()), 5000);
    QCOMPARE(received.join('\n'), expected.join('\n'));
}

// typetext types the characters of the session's layout, Shift held where they need it; a text with one the
// layout lacks is refused before anything of it is typed.
void WaylandOnGnome::typesWhatTheLayoutHas() {
    QCOMPARE(runScript("showwindow(\"Painted A\")\n").err, QString());
    const auto typed = [&](int from) {
        QByteArray bytes;
        for (const QString& line : windowA_.lines().mid(from))
            if (line.startsWith("typed ")) bytes += QByteArray::fromHex(line.mid(6).toLatin1());
        return QString::fromUtf8(bytes).replace('\r', '\n');
    };
    int seen = windowA_.lines().size();
    const ConsoleResult run = runScript("typetext(\"Hi, you! ~5\" + \"\\n\" + \"\tok\")\nkeyboard(\"a\")\n");
    QCOMPARE(run.err, QString());
    QTRY_VERIFY_WITH_TIMEOUT(windowA_.lines().mid(seen).contains("key a pressed ctrl=0 shift=0"), 10000);
    QCOMPARE(typed(seen), QStringLiteral("Hi, you! ~5\n\toka"));

    seen = windowA_.lines().size();
    const ConsoleResult refused = runScript("typetext(\"ab你好\")\nkeyboard(\"a\")\n");
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("typetext无法输入：“你”不在 GNOME 当前的键盘布局里"), qPrintable(refused.err));
    QTest::qWait(300);
    QCOMPARE(typed(seen), QString()); // not even the "ab" before it
}

void WaylandOnGnome::grabsMatchThePainting() {
    const QJsonArray client = windows().value("Painted A").value("client").toArray();
    const int left = client[0].toInt(), top = client[1].toInt();
    const QString work = session_.workFolder();
    // The window's client area, and a rectangle past the screen's bottom-right corner; the pointer out of the way.
    const QByteArray script = QStringLiteral("mouse(5,1075)\n"
                                             "captrue(%1,%2,%3,%4,\"%5/cast.png\")\n"
                                             "captrue(1949,1079,1900,1070,\"%5/edge.bmp\")\n")
                                  .arg(left)
                                  .arg(top)
                                  .arg(left + 639)
                                  .arg(top + 479)
                                  .arg(work)
                                  .toUtf8();
    QCOMPARE(runScript(script).err, QString());
    const QImage cast = QImage(work + "/cast.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(cast.size(), QSize(640, 480));
    // Every pixel as the window painted it.
    for (int y = 0; y < cast.height(); ++y)
        for (int x = 0; x < cast.width(); ++x)
            if (cast.pixel(x, y) != painted(x, y, 640, 480))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of the window at %3,%4 is %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(left)
                                     .arg(top)
                                     .arg(cast.pixel(x, y), 0, 16)));
    const QImage edge = QImage(work + "/edge.bmp").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(edge.size(), QSize(50, 10));
    QCOMPARE(edge.pixel(30, 5), qRgb(0, 0, 0)); // past the screen: zero

    // Where screen casts are not to be used, the portal's screenshot gives the same picture (the permission
    // to take screenshots is given first, as the user's answer to the portal's question would).
    QCOMPARE(call("org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
                  "org.freedesktop.impl.portal.PermissionStore", "SetPermission",
                  {"screenshot", true, "screenshot", "", QStringList{"yes"}})
                 .type(),
             QDBusMessage::ReplyMessage);
    QProcessEnvironment portal;
    portal.insert("RENDAVOXIL_GNOME_GRAB", "portal");
    const ConsoleResult screenshot = runScript(QByteArray(script).replace("cast.png", "portal.png"), portal);
    QCOMPARE(screenshot.err, QString());
    // GNOME Shell's own screenshot, every pixel.
    QCOMPARE(QImage(work + "/portal.png").convertToFormat(QImage::Format_RGB32), cast);
    QVERIFY(!QDir(session_.homeFolder()).entryList({"*.png"}, QDir::Files).size()); // its file is gone again
}

// On a user's desktop the portal asks the user at the first statement that needs it, in a dialog of GNOME's,
// answered here with clicks of the test's own (through mutter): the run says what is being asked, stops with
// the user's "no", and goes on with a "yes" without asking again.
void WaylandOnGnome::portalAsksTheUserOncePerRun() {
    QProcessEnvironment portal;
    portal.insert("RENDAVOXIL_GNOME_INPUT", "portal");
    // The dialog raised and clicked at a point of its own, as a script of the test's does it.
    const auto clickInDialog = [&](int x, int y) {
        QTRY_VERIFY_WITH_TIMEOUT(windows().contains("Remote desktop"), 15000);
        QTest::qWait(700); // listed before it takes clicks
        runScript(
            QStringLiteral("showwindow(\"Remote desktop\", %1, %2)\nmouse(\"leftclick\")\n").arg(x).arg(y).toUtf8());
    };
    const QString asking = "rendavoxil: 正在请求 GNOME 允许本程序控制键盘和鼠标";
    const auto start = [&](const QByteArray& script) {
        const QString path = session_.workFolder() + QStringLiteral("/portal%1.rvx").arg(++scripts_);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.close();
        return std::make_unique<ProgramRun>(session_.options(RENDAVOXIL_BINARY, {"--console", path}, portal));
    };

    auto refused = start("mouse(10,10)\n");
    clickInDialog(50, 23); // Cancel
    const ConsoleResult no = refused->finish(30000);
    QCOMPARE(no.exitCode, 1);
    QVERIFY2(no.err.startsWith(asking), qPrintable(no.err));
    QVERIFY2(no.err.contains("模拟键鼠在此桌面(Wayland: GNOME)上不可用：用户没有允许本程序控制键盘和鼠标"),
             qPrintable(no.err));

    const QJsonArray client = windows().value("Painted A").value("client").toArray();
    const QString click =
        QStringLiteral("mouse(%1,%2)\nmouse(\"leftclick\")\n").arg(client[0].toInt() + 40).arg(client[1].toInt() + 30);
    windowA_.takeInput();
    auto allowed = start((click + click + "printf(\"done\")\n").toUtf8());
    clickInDialog(450, 222); // "Allow remote interaction"
    QTest::qWait(500);       // the switch takes its new state at the end of its move
    clickInDialog(472, 23);  // Share
    const ConsoleResult yes = allowed->finish(30000);
    QCOMPARE(yes.out, QStringLiteral("done\n"));
    QCOMPARE(yes.err.count(asking), 1);
    QStringList clicks;
    QTRY_COMPARE((clicks += inputOf(windowA_), clicks),
                 (QStringList{"button 272 pressed 40 30", "button 272 released 40 30", "button 272 pressed 40 30",
                              "button 272 released 40 30"}));
}

void WaylandOnGnome::clipboardBothWaysAndPastTheRun() {
    // Without a keyboard on the seat no window of the program can get the clipboard: it says so (the portal's
    // session would bring one, but the program does not ask the user for that).
    QProcessEnvironment asking;
    asking.insert("RENDAVOXIL_GNOME_INPUT", "portal");
    const ConsoleResult none = runScript("clipboard(\"x\")\n", asking);
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains("剪贴板在此桌面(Wayland: GNOME)上不可用"), qPrintable(none.err));

    // Where no keyboard is, the program's own remote-desktop session brings one for the moment.
    QCOMPARE(runScript("clipboard(\"片段 text\")\nprintf(var_clipboard)\n").out, QStringLiteral("片段 text\n"));
    // The run has ended; the text stays for whoever pastes it (wl-paste needs a keyboard of its own).
    QVERIFY(holdKeyboard());
    QTRY_COMPARE(tool("wl-paste", {"-n"}), QStringLiteral("片段 text"));
    const auto holdsHere = [this] {
        for (const QString& file : ClipboardHolderFiles())
            if (file.startsWith(session_.runtimeFolder())) return true;
        return false;
    };
    QVERIFY(holdsHere());
    TestProcess copier;
    copier.process().setProcessEnvironment(session_.environment());
    copier.process().start("wl-copy", {"--foreground", "from another program"});
    QVERIFY(copier.process().waitForStarted(5000));
    // wl-copy's window has to get the focus once: a paste every moment would keep taking it away.
    QTRY_COMPARE_WITH_TIMEOUT((QTest::qWait(500), tool("wl-paste", {"-n"})), QStringLiteral("from another program"),
                              10000);
    QTRY_VERIFY(!holdsHere()); // the program's holder let go
    QCOMPARE(runScript("printf(var_clipboard)\n").out, QStringLiteral("from another program\n"));
    QCOMPARE(runScript("clipboard(\"\")\nprintf(\"[\"+var_clipboard+\"]\")\n").out, QStringLiteral("[]\n"));
    int pasted = 0;
    tool("wl-paste", {"-n"}, &pasted);
    QVERIFY(pasted != 0); // nothing on the clipboard
    // The window that had the focus before the program's window took it for the clipboard has it again.
    QTRY_VERIFY(windows().value("Painted A").value("focused").toBool());
    dropKeyboard();
}

void WaylandOnGnome::windowsByClassAndTitle() {
    TestProcess windowB;
    startWindow(windowB, "rvx-other", "Painted B");
    QVERIFY(windowB.waitForLine("painted 640 480"));
    QTRY_VERIFY(windows().contains("Painted B"));

    QCOMPARE(runScript("showwindow(\"rvx-painted\")\nshowwindow(\"no such window\")\n").err, QString());
    QTRY_VERIFY(windows().value("Painted A").value("focused").toBool());

    const QJsonArray client = windows().value("Painted B").value("client").toArray();
    windowB.takeInput();
    const ConsoleResult byTitle =
        runScript("showwindow(\"Painted B\", 10, 20)\nmouse(\"leftclick\")\nprintf(var_mouse)\n");
    QCOMPARE(byTitle.err, QString());
    QCOMPARE(byTitle.out, QStringLiteral("%1,%2\n").arg(client[0].toInt() + 10).arg(client[1].toInt() + 20));
    QStringList clicks;
    QTRY_COMPARE((clicks += inputOf(windowB), clicks),
                 (QStringList{"button 272 pressed 10 20", "button 272 released 10 20"}));
    QTRY_VERIFY(windows().value("Painted B").value("focused").toBool());
    windowB.stop();
}

// The program's own window takes Ctrl+E while another window has the focus and runs its script; when GNOME
// Shell restarts the extension (an update, a disable and enable), the window grabs its hotkeys again. Meanwhile
// the services that need the extension say how to get it.
void WaylandOnGnome::hotkeyStartsARunAndOutlivesTheExtension() {
    const QString marker = session_.workFolder() + "/ran.txt";
    const QString scripts = session_.homeFolder() + "/Rendavoxil/RVXFiles";
    QVERIFY(QDir().mkpath(scripts));
    QFile script(scripts + "/default.rvx");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("filewrite(\"%1\",\"by ctrl e\",\"utf8\")\n").arg(marker).toUtf8());
    script.close();
    QProcess& window = session_.launch(RENDAVOXIL_BINARY, {});
    QVERIFY(window.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(windows().size() > 1, 15000); // it grabs its hotkeys before it shows
    const auto pressCtrlE = [&] {
        QFile::remove(marker);
        windowA_.takeInput();
        // The window grabs its keys as it starts; should a press come first, it is pressed again.
        for (int attempt = 0; attempt < 5 && !QFile::exists(marker); ++attempt) {
            runScript("showwindow(\"Painted A\")\nkeyboard(\"ctrl+e\")\n");
            (void)QTest::qWaitFor([&] { return QFile::exists(marker); }, 3000);
        }
        return QFile::exists(marker);
    };
    QVERIFY(pressCtrlE());
    QVERIFY(!inputOf(windowA_).contains("key e pressed ctrl=1 shift=0")); // GNOME Shell keeps it from the window

    QVERIFY(switchExtension(false));
    const ConsoleResult without = runScript("printf(var_mouse)\n");
    QCOMPARE(without.exitCode, 1);
    QVERIFY2(without.err.contains("读取鼠标位置在此桌面(Wayland: GNOME)上不可用：本程序的 GNOME Shell 扩展"
                                  "(rendavoxil@rendavoxil)没有运行：运行 rendavoxil --gnome-extension"),
             qPrintable(without.err));
    QVERIFY(runScript("showwindow(\"Painted A\")\n").err.contains("窗口控制在此桌面(Wayland: GNOME)上不可用"));
    QVERIFY(switchExtension(true));
    QVERIFY(pressCtrlE());
    QFile ran(marker);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll(), QByteArray("by ctrl e"));
    kill(static_cast<pid_t>(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(WaylandOnGnome)
#include "tst_waylandgnome.moc"
