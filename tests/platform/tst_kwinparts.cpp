// The parts of the KDE desktop that need no running KWin: the window list its scripts report (client corners, the
// window under a point), the desktop entry KWin asks for, and the screen grab through KWin's screenshot interface,
// served here by a stand-in on a session bus of the test's own (the real one needs OpenGL compositing, which a
// machine without a GPU cannot give KWin).
#include "platform/wayland/kde/kwinpermission.h"
#include "platform/wayland/kde/kwinscreenshot.h"
#include "platform/wayland/kde/kwinwindows.h"
#include "platform/wayland/kde/sessionkeymap.h"
#include "support/testprocess.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <linux/input-event-codes.h>
#include <thread>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

using platform::wayland::kde::KWinWindow;

namespace {

const char kWindows[] = R"([
  {"id": "{desktop}", "caption": "Desktop", "resourceClass": "plasmashell", "resourceName": "plasmashell",
   "frame": [0, 0, 1000, 800], "buffer": [0, 0, 1000, 800], "desktopWindow": true, "current": true, "stacking": 0},
  {"id": "{decorated}", "caption": "Decorated", "resourceClass": "org.kde.dolphin", "resourceName": "dolphin",
   "frame": [100, 100, 400, 300], "buffer": [104, 130, 392, 266], "current": true, "stacking": 1},
  {"id": "{shadowed}", "caption": "Own title bar", "resourceClass": "org.gnome.gedit", "resourceName": "gedit",
   "frame": [300, 200, 200.4, 200], "buffer": [276, 178, 248, 248], "current": true, "stacking": 2},
  {"id": "{minimised}", "caption": "Minimised", "resourceClass": "a", "resourceName": "a",
   "frame": [0, 0, 1000, 800], "buffer": [0, 0, 1000, 800], "minimized": true, "current": true, "stacking": 3},
  {"id": "{elsewhere}", "caption": "Other desktop", "resourceClass": "b", "resourceName": "b",
   "frame": [0, 0, 1000, 800], "buffer": [0, 0, 1000, 800], "current": false, "stacking": 4}
])";

// KWin's screenshot interface as its documentation gives it: the area's pixels into the pipe (here before the
// reply, as the client must be ready for), their size and format in the reply.
class FakeScreenShot : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")
    Q_PROPERTY(uint Version READ version)
public:
    uint version() const { return 4; }
    bool refuse = false;
    QRect asked;
    bool hidCaller = true;

public slots:
    QVariantMap CaptureArea(int x, int y, uint width, uint height, const QVariantMap& options,
                            const QDBusUnixFileDescriptor& pipe) {
        if (refuse) {
            sendErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                           QStringLiteral("The process is not authorized to take a screenshot"));
            return {};
        }
        asked = QRect(x, y, static_cast<int>(width), static_cast<int>(height));
        hidCaller = options.value(QStringLiteral("hide-caller-windows"), true).toBool();
        // Rows longer than the pixels, as KWin's may be; each pixel tells where it is on the screen.
        const int stride = static_cast<int>(width) * 4 + 8;
        QByteArray data(stride * static_cast<int>(height), '\0');
        for (int row = 0; row < asked.height(); ++row)
            for (int column = 0; column < asked.width(); ++column) {
                const QRgb pixel = qRgba((x + column) % 256, (y + row) % 256, 7, 255);
                std::memcpy(data.data() + row * stride + column * 4, &pixel, 4);
            }
        for (qint64 done = 0; done < data.size();) {
            const ssize_t n =
                write(pipe.fileDescriptor(), data.constData() + done, static_cast<size_t>(data.size() - done));
            if (n <= 0) break;
            done += n;
        }
        return {{QStringLiteral("type"), QStringLiteral("raw")},
                {QStringLiteral("width"), width},
                {QStringLiteral("height"), height},
                {QStringLiteral("stride"), static_cast<uint>(stride)},
                {QStringLiteral("format"), static_cast<uint>(QImage::Format_ARGB32_Premultiplied)}};
    }
};

class FakeCompositor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Compositing")
    Q_PROPERTY(QString compositingType READ compositingType)
public:
    QString compositingType() const { return QStringLiteral("qpainter"); }
};

} // namespace

class KWinParts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowList_data();
    void windowList();
    void permissionEntry();
    void keysOfTheLayout_data();
    void keysOfTheLayout();
    void grabThroughThePipe_data();
    void grabThroughThePipe();
    void grabRefusedOrMissing();

private:
    // Runs the grab on a thread of its own, as the script thread does, while this one serves the stand-in; false
    // when it did not end in time.
    bool grab(int x, int y, int width, int height, platform::Result& result, platform::Image& out);
    bool offered(std::string& why);

    QTemporaryDir folder_;
    TestProcess bus_;
    QDBusConnection fake_{QStringLiteral("none")};
    FakeScreenShot screenShot_;
    FakeCompositor compositor_;
};

void KWinParts::initTestCase() {
    QVERIFY(folder_.isValid());
    QVERIFY(!QStandardPaths::findExecutable("dbus-daemon").isEmpty()); // tools/deps.sh installs it
    const QString socket = folder_.filePath("bus");
    bus_.process().start("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + socket});
    QVERIFY(bus_.process().waitForStarted(5000));
    QTRY_VERIFY(QFile::exists(socket));
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());
    fake_ = QDBusConnection::connectToBus("unix:path=" + socket, QStringLiteral("kwin"));
    QVERIFY(fake_.isConnected());
    QVERIFY(fake_.registerService(QStringLiteral("org.kde.KWin")));
    QVERIFY(fake_.registerObject(QStringLiteral("/Compositor"), &compositor_, QDBusConnection::ExportAllProperties));
}

void KWinParts::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
    bus_.stop();
}

void KWinParts::windowList_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("caption"); // of the window there; empty: the bare desktop
    QTest::addColumn<QPoint>("corner");   // of its client area
    QTest::newRow("decorated by KWin: its surface") << 150 << 110 << "Decorated" << QPoint(104, 130);
    QTest::newRow("its own title bar: the frame") << 310 << 210 << "Own title bar" << QPoint(300, 200);
    QTest::newRow("the upper one where they overlap") << 450 << 250 << "Own title bar" << QPoint(300, 200);
    QTest::newRow("the frame's last pixel") << 499 << 399 << "Own title bar" << QPoint(300, 200);
    QTest::newRow("past the frame, in its shadow") << 510 << 300 << "" << QPoint();
    QTest::newRow("under nothing but the minimised") << 900 << 700 << "" << QPoint();
}

void KWinParts::windowList() {
    std::vector<KWinWindow> windows;
    QVERIFY(platform::wayland::kde::ParseWindowList(kWindows, windows));
    QCOMPARE(windows.size(), size_t(5));
    QCOMPARE(windows[2].frame[2], 200); // KWin's fractional sizes are rounded
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, caption);
    const KWinWindow* top = platform::wayland::kde::TopWindowAt(windows, x, y);
    QCOMPARE(top ? QString::fromStdString(top->caption) : QString(), caption);
    if (!top) return;
    QFETCH(QPoint, corner);
    QPoint found;
    platform::wayland::kde::ClientCorner(*top, found.rx(), found.ry());
    QCOMPARE(found, corner);

    QVERIFY(!platform::wayland::kde::ParseWindowList("{\"error\": \"ReferenceError\"}", windows));
}

void KWinParts::permissionEntry() {
    using platform::wayland::kde::EnsurePermissionEntry;
    using platform::wayland::kde::PermissionEntry;
    const QString program = folder_.filePath("bin/rendavoxil");
    QVERIFY(QDir().mkpath(folder_.filePath("bin")));
    QFile(program).open(QIODevice::WriteOnly);
    const std::string executable = program.toStdString();
    const QString installed = folder_.filePath("share");
    const std::string dataDirs = (installed + ":/nonexistent").toStdString();
    qputenv("XDG_DATA_HOME", folder_.filePath("home").toUtf8());
    const QString entry = QString::fromStdString(platform::wayland::kde::PermissionEntryPath(executable));
    QVERIFY(entry.startsWith(folder_.filePath("home/applications/rendavoxil-kwin-")));

    // Missing: written, naming the program and the interfaces; then there.
    QCOMPARE(EnsurePermissionEntry(executable, dataDirs), PermissionEntry::Written);
    QFile written(entry);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("\nExec=\"" + program.toUtf8() + "\"\n"));
    QVERIFY(text.contains("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_kwin_keystate\n"));
    QVERIFY(text.contains("\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"));
    QCOMPARE(EnsurePermissionEntry(executable, dataDirs), PermissionEntry::Present);

    // An installation's menu entry for this very program serves: nothing of the user's is written.
    QVERIFY(QFile::remove(entry));
    QVERIFY(QDir().mkpath(installed + "/applications"));
    QFile menu(installed + "/applications/rendavoxil.desktop");
    QVERIFY(menu.open(QIODevice::WriteOnly));
    menu.write("[Desktop Entry]\nType=Application\nName=Rendavoxil\nExec=" +
               folder_.filePath("bin/../bin/rendavoxil").toUtf8() +
               " %f\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_kwin_keystate\n"
               "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
    menu.close();
    QCOMPARE(EnsurePermissionEntry(executable, dataDirs), PermissionEntry::Present);
    QVERIFY(!QFile::exists(entry));
    // ...but not for another copy of the program.
    const QString copy = folder_.filePath("bin/copy");
    QVERIFY(QFile::copy(program, copy));
    QCOMPARE(EnsurePermissionEntry(copy.toStdString(), dataDirs), PermissionEntry::Written);

    // A path the format cannot carry gets no entry.
    const QString odd = folder_.filePath("bin/odd\x01name");
    QVERIFY(QFile::copy(program, odd));
    QCOMPARE(EnsurePermissionEntry(odd.toStdString(), dataDirs), PermissionEntry::Failed);
}

void KWinParts::keysOfTheLayout_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<uint>("character");
    QTest::addColumn<QList<uint>>("keys"); // the modifiers held, then the key; none: no key types it
    const QList<uint> none;
    QTest::newRow("us a") << "us" << uint('a') << QList<uint>{KEY_A};
    QTest::newRow("us A: Shift") << "us" << uint('A') << QList<uint>{KEY_LEFTSHIFT, KEY_A};
    QTest::newRow("us @: Shift 2") << "us" << uint('@') << QList<uint>{KEY_LEFTSHIFT, KEY_2};
    QTest::newRow("us ü: none") << "us" << uint(0xfc) << none;
    QTest::newRow("us 你: none") << "us" << uint(0x4f60) << none;
    QTest::newRow("line break: Return") << "us" << uint('\n') << QList<uint>{KEY_ENTER};
    QTest::newRow("tab: Tab") << "us" << uint('\t') << QList<uint>{KEY_TAB};
    QTest::newRow("de z: the key right of T") << "de" << uint('z') << QList<uint>{KEY_Y};
    QTest::newRow("de ü") << "de" << uint(0xfc) << QList<uint>{KEY_LEFTBRACE};
    QTest::newRow("de @: AltGr Q") << "de" << uint('@') << QList<uint>{KEY_RIGHTALT, KEY_Q};
    QTest::newRow("de 5: the main row") << "de" << uint('5') << QList<uint>{KEY_5};
}

void KWinParts::keysOfTheLayout() {
    QFETCH(QString, layout);
    QFETCH(uint, character);
    QFETCH(QList<uint>, keys);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const QByteArray name = layout.toLatin1();
    const xkb_rule_names names = {"evdev", "pc105", name.constData(), "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    QVERIFY(keymap);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    platform::wayland::kde::SessionKeymap session;
    QVERIFY(session.take(text)); // as KWin hands it over
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    platform::wayland::kde::CharacterKeys found;
    const bool typable = session.keysFor(static_cast<char32_t>(character), found);
    QList<uint> pressed;
    for (std::uint32_t modifier : found.modifiers)
        pressed.append(modifier);
    if (typable) pressed.append(found.key);
    QCOMPARE(pressed, keys);
}

namespace {
// Calls work on another thread while this one serves the stand-in, which blocking calls from here would wait for
// in vain; false when it did not end in time.
bool onAnotherThread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 20000);
    worker.join();
    return ended;
}
} // namespace

bool KWinParts::grab(int x, int y, int width, int height, platform::Result& result, platform::Image& out) {
    platform::wayland::kde::KWinScreenShot screenShot(
        [](int& areaX, int& areaY, int& areaWidth, int& areaHeight) {
            areaX = 0, areaY = 0, areaWidth = 1000, areaHeight = 800;
            return true;
        },
        "Wayland: KDE");
    return onAnotherThread([&] { result = screenShot.grabScreen(x, y, width, height, out); });
}

bool KWinParts::offered(std::string& why) {
    bool answer = false;
    return onAnotherThread([&] { answer = platform::wayland::kde::ScreenShotOffered(why); }) && answer;
}

void KWinParts::grabThroughThePipe_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("asked"); // of KWin: the part on the screen; none when there is no such part
    // Larger than a pipe holds, written before the reply comes.
    QTest::newRow("on the screen") << QRect(10, 20, 300, 300) << QRect(10, 20, 300, 300);
    QTest::newRow("over the corner") << QRect(990, 790, 20, 20) << QRect(990, 790, 10, 10);
    QTest::newRow("beside the screen") << QRect(-30, 5, 40, 3) << QRect(0, 5, 10, 3);
    QTest::newRow("off the screen") << QRect(2000, 2000, 5, 5) << QRect();
}

void KWinParts::grabThroughThePipe() {
    QFETCH(QRect, area);
    QFETCH(QRect, asked);
    QVERIFY(fake_.registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"), &screenShot_,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    screenShot_.asked = QRect();
    platform::Image image;
    platform::Result result = platform::Result::failure();
    const bool ended = grab(area.x(), area.y(), area.width(), area.height(), result, image);
    fake_.unregisterObject(QStringLiteral("/org/kde/KWin/ScreenShot2"));
    QVERIFY(ended);
    QVERIFY2(result.ok(), result.reason().c_str());
    QCOMPARE(screenShot_.asked, asked);
    if (asked.isValid()) QVERIFY(!screenShot_.hidCaller); // the program's own windows are on the picture too
    QCOMPARE(QSize(image.width, image.height), area.size());
    QCOMPARE(image.pixels.size(), size_t(area.width() * area.height()));
    for (int row = 0; row < area.height(); ++row)
        for (int column = 0; column < area.width(); ++column) {
            const QPoint screen = area.topLeft() + QPoint(column, row);
            const quint32 expected =
                asked.contains(screen) ? qRgba(screen.x() % 256, screen.y() % 256, 7, 255) : 0u; // zero off the screen
            if (image.pixels[static_cast<size_t>(row * area.width() + column)] != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(column).arg(row)));
        }
}

void KWinParts::grabRefusedOrMissing() {
    std::string why;
    QVERIFY(!offered(why));
    QCOMPARE(QString::fromStdString(why),
             QStringLiteral("KWin 以 qpainter 合成，而它的截屏接口(org.kde.KWin.ScreenShot2)只在 OpenGL 合成时才有"
                            "(要有显卡)"));

    QVERIFY(fake_.registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"), &screenShot_,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(offered(why));
    screenShot_.refuse = true;
    platform::Image image;
    platform::Result refused = platform::Result::success();
    const bool ended = grab(0, 0, 4, 4, refused, image);
    screenShot_.refuse = false;
    fake_.unregisterObject(QStringLiteral("/org/kde/KWin/ScreenShot2"));
    QVERIFY(ended);
    QCOMPARE(refused.status(), platform::Status::NotAvailable);
    QVERIFY2(QString::fromStdString(refused.reason())
                 .startsWith("截取屏幕在此桌面(Wayland: KDE)上不可用：KWin 不让本程序截屏"),
             refused.reason().c_str());
    QVERIFY(image.pixels.empty()); // never a black picture
}

QTEST_GUILESS_MAIN(KWinParts)
#include "tst_kwinparts.moc"
