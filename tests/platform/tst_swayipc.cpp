// What the Wayland desktop reads from sway's IPC: the windows of a tree with their places, and which binding
// commands are this process's hotkeys.
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/swayipc.h"

#include <QtTest>

using platform::wayland::SwayHotkeys;

class SwayIpc : public QObject {
    Q_OBJECT
private slots:
    void hotkeyCommands_data();
    void hotkeyCommands();
    void windowsOfATree();
};

void SwayIpc::hotkeyCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("hotkey");
    QTest::newRow("ours") << QString::fromStdString(SwayHotkeys::CommandFor(4242, 16)) << 16;
    QTest::newRow("another instance's") << QString::fromStdString(SwayHotkeys::CommandFor(424, 16)) << -1;
    QTest::newRow("a longer process id") << QString::fromStdString(SwayHotkeys::CommandFor(42420, 1)) << -1;
    QTest::newRow("the user's own binding") << "exec foot" << -1;
    QTest::newRow("no hotkey") << "nop rendavoxil-hotkey 4242 " << -1;
    QTest::newRow("not a number") << "nop rendavoxil-hotkey 4242 1x" << -1;
}

void SwayIpc::hotkeyCommands() {
    QFETCH(QString, command);
    QTEST(SwayHotkeys::HotkeyOf(command.toStdString(), 4242), "hotkey");
}

// Tiled windows first, floating ones over them; an XWayland window is known by its X class; the content's place
// is the container's plus the content's offset in it (borders, a title bar).
void SwayIpc::windowsOfATree() {
    const char* tree = R"({"id":1,"type":"root","nodes":[{"id":3,"type":"output","nodes":[{"id":4,"type":"workspace",
        "nodes":[{"id":7,"pid":70,"app_id":"foot","name":"shell","visible":true,"focused":false,
                  "rect":{"x":0,"y":0,"width":960,"height":1080},"window_rect":{"x":2,"y":24,"width":956,"height":1054}},
                 {"id":8,"pid":80,"app_id":null,"window_properties":{"class":"XTerm","title":"xterm"},"name":"xterm",
                  "visible":true,"focused":true,"rect":{"x":960,"y":0,"width":960,"height":1080},
                  "window_rect":{"x":0,"y":0,"width":960,"height":1080}}],
        "floating_nodes":[{"id":9,"pid":90,"app_id":"rendavoxil","name":"panel","visible":true,"focused":false,
                  "rect":{"x":100,"y":100,"width":200,"height":100},"window_rect":{"x":0,"y":0,"width":200,"height":100}}]}]}]})";
    const auto windows = platform::wayland::SwayWindows(tree);
    QCOMPARE(windows.size(), size_t(3));
    QCOMPARE(QString::fromStdString(windows[0].windowClass), QStringLiteral("foot"));
    QCOMPARE(QPoint(windows[0].clientX, windows[0].clientY), QPoint(2, 24));
    QCOMPARE(QString::fromStdString(windows[1].windowClass), QStringLiteral("XTerm"));
    QVERIFY(windows[1].focused);
    QCOMPARE(QString::fromStdString(windows[2].title), QStringLiteral("panel"));
    QCOMPARE(windows[2].conId, 9LL);
}

QTEST_GUILESS_MAIN(SwayIpc)
#include "tst_swayipc.moc"
