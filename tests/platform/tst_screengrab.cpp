// The X11 backend's screen grab on X servers of its own, one offering shared memory and one without it:
// the pixels drawn on the root window either way, opaque, and 0 where the rectangle leaves the screen.
#include "platform/platform.h"

#include <QProcess>
#include <QtTest>
#include <climits>
#include <memory>

#include <X11/Xlib.h>
#undef Status // Xlib's macro would rename platform::Status

namespace {

constexpr int kWidth = 64, kHeight = 48;

struct Fill {
    int x, y, width, height;
    std::uint32_t colour;
};
const Fill kFills[] = {{0, 0, 64, 48, 0x3a6ea5}, {10, 5, 20, 10, 0xff0000}, {40, 30, 24, 18, 0x12fe34}};

std::uint32_t expectedAt(int x, int y) {
    std::uint32_t colour = 0;
    for (const Fill& fill : kFills)
        if (x >= fill.x && y >= fill.y && x < fill.x + fill.width && y < fill.y + fill.height) colour = fill.colour;
    return 0xff000000u | colour;
}

// An Xvfb of its own; the display name once it is up.
class PrivateServer {
public:
    explicit PrivateServer(const QStringList& extra) {
        process_.start("Xvfb", QStringList{"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                                           QString("%1x%2x24").arg(kWidth).arg(kHeight)} +
                                   extra);
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000))
            display_ = ":" + QString::fromLatin1(process_.readAllStandardOutput()).trimmed();
    }
    ~PrivateServer() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    QString display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

// Paints kFills on the root window of the display.
bool paintRoot(const QString& name) {
    Display* display = XOpenDisplay(name.toLatin1().constData());
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    for (const Fill& fill : kFills) {
        XSetForeground(display, gc, fill.colour);
        XFillRectangle(display, root, gc, fill.x, fill.y, static_cast<unsigned>(fill.width),
                       static_cast<unsigned>(fill.height));
    }
    XSync(display, False);
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return true;
}

} // namespace

class ScreenGrab : public QObject {
    Q_OBJECT
private slots:
    void grabsWhatIsDrawn_data();
    void grabsWhatIsDrawn();
};

void ScreenGrab::grabsWhatIsDrawn_data() {
    QTest::addColumn<QStringList>("serverOptions");
    QTest::newRow("shared memory") << QStringList{};
    QTest::newRow("without shared memory") << QStringList{"-extension", "MIT-SHM"};
}

void ScreenGrab::grabsWhatIsDrawn() {
    QFETCH(QStringList, serverOptions);
    PrivateServer server(serverOptions);
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
    QVERIFY(paintRoot(server.display()));
    qputenv("DISPLAY", server.display().toLatin1());
    const std::unique_ptr<platform::Platform> desktop = platform::createPlatform();

    struct Rect {
        int x, y, width, height;
    };
    // The whole screen twice (the second reuses what the first set up), a part, and parts off the screen.
    for (const Rect r : {Rect{0, 0, kWidth, kHeight}, Rect{0, 0, kWidth, kHeight}, Rect{8, 3, 30, 20},
                         Rect{-5, 40, 20, 20}, Rect{60, -2, 10, 4}, Rect{INT_MAX - 3, 0, 3, 2}}) {
        platform::Image image;
        QCOMPARE(desktop->screen().grabScreen(r.x, r.y, r.width, r.height, image).status(), platform::Status::Ok);
        QCOMPARE(image.width, r.width);
        QCOMPARE(image.height, r.height);
        QCOMPARE(image.pixels.size(), static_cast<size_t>(r.width) * r.height);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const long long sx = static_cast<long long>(r.x) + x, sy = static_cast<long long>(r.y) + y;
                const bool onScreen = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
                QCOMPARE(image.pixels[static_cast<size_t>(y) * r.width + x],
                         onScreen ? expectedAt(static_cast<int>(sx), static_cast<int>(sy)) : 0u);
            }
    }
    platform::Image image;
    QCOMPARE(desktop->screen().grabScreen(0, 0, 0, 5, image).status(), platform::Status::Ok);
    QVERIFY(image.pixels.empty());
    QCOMPARE(desktop->screen().grabScreen(0, 0, 100000, 100000, image).status(), platform::Status::Failed);
    QVERIFY(image.pixels.empty());
}

QTEST_APPLESS_MAIN(ScreenGrab)
#include "tst_screengrab.moc"
