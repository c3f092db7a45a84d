/*
 * Turns a rectangle of the screen into an Image of exactly the requested size, with zero pixels
 * where the rectangle leaves the screen. grabScreen clips the request to the monitors' bounds,
 * gets the clipped part from screenCast or portalScreenshot, and PlaceFrame writes it at its
 * offset in the result. castRefused_ is the state kept between grabs: once it is set, by the
 * constructor or by a refusal, the portal serves the later grabs. Failures that are not refusals
 * leave it alone, so the next grab tries the cast again.
 */
#include "gnomescreengrab.h"

#include "platform/wayland/gnome/displaylayout.h"
#include "platform/wayland/gnome/portalrequest.h"
#include "platform/wayland/gnome/sessionbus.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <climits>

namespace platform::wayland::gnome {

namespace {

const QString kScreenCast = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString kScreenCastSession = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");

// The most pixels one grab may hold: four bytes each must stay below 2 GiB, as for any 32-bit image.
constexpr long long kMaxPixels = INT_MAX / 4;

// An error reply, a reply without arguments and one without an object path all give an empty
// string, so callers need only test isEmpty().
QString objectPath(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QString();
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

// Rectangles that do not overlap give a size of 0 by 0, which grabScreen takes as nothing to
// fetch. For example, {-10, 0, 100, 50} on a 1920 by 1080 screen at the origin gives {0, 0, 90,
// 50}.
Rect intersection(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{left, top, 0, 0};
}

// Screen-cast errors that mean "not for this program", not "try again".
bool refusal(const QDBusMessage& reply) {
    // Other errors, such as a call that got no reply in time, count as failures of this one grab
    // and do not switch to the portal for good.
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
           name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

} // namespace

// area must lie inside the rectangle that out covers from (originX, originY), since the writes are
// not checked against out. An empty frame leaves out as it was, which is the case of a grab wholly
// outside the screen.
void PlaceFrame(const Image& frame, const Rect& area, int originX, int originY, Image& out) {
    if (frame.width <= 0 || frame.height <= 0) return;
    for (int row = 0; row < area.height; ++row) {
        // Picks the nearest earlier source row; with a frame 200 high and an area 100 high, row 50
        // reads source row 100. The product is taken in 64 bits so that large sizes do not
        // overflow.
        const int sourceRow = static_cast<int>(static_cast<long long>(row) * frame.height / area.height);
        const std::uint32_t* source = frame.pixels.data() + static_cast<std::size_t>(sourceRow) * frame.width;
        // The area's place in out is its distance from the grab's origin: for a grab starting at x
        // = -10 and an area at x = 0, writing begins in column 10.
        std::uint32_t* target =
            out.pixels.data() + static_cast<std::size_t>(area.y - originY + row) * out.width + (area.x - originX);
        for (int column = 0; column < area.width; ++column)
            target[column] = source[static_cast<long long>(column) * frame.width / area.width];
    }
}

// throughPortal simply starts the object in the state it would reach after a refused cast.
GnomeScreenGrab::GnomeScreenGrab(SessionBus& bus, UserConsent& consent, std::string desktop, bool throughPortal)
    : bus_(bus), consent_(consent), desktop_(std::move(desktop)), castRefused_(throughPortal) {}

GnomeScreenGrab::~GnomeScreenGrab() = default;

Result GnomeScreenGrab::unavailable(const std::string& why) const {
    return Result::unavailable(UnavailableText(Service::ScreenGrab, desktop_, why));
}

// Reads the monitors anew on each call, so a changed layout counts from the next grab on.
Result GnomeScreenGrab::screen(Rect& bounds) {
    std::vector<Rect> monitors;
    if (!bus_.connected()) return unavailable("连不上 D-Bus 会话总线(DBUS_SESSION_BUS_ADDRESS)");
    if (!ReadMonitors(bus_, monitors))
        return unavailable("GNOME 的显示配置(org.gnome.Mutter.DisplayConfig)没有给出显示器");
    bounds = BoundsOf(monitors);
    return Result::success();
}

// On failure both sizes stay 0. The size reaches from the origin to the far edge of the bounds, so
// an offset of the bounds is included.
Result GnomeScreenGrab::screenSize(int& width, int& height) {
    width = height = 0;
    Rect bounds;
    const Result known = screen(bounds);
    if (!known.ok()) return known;
    // The stage starts at the top-left corner of the screen.
    width = bounds.x + bounds.width;
    height = bounds.y + bounds.height;
    return Result::success();
}

Result GnomeScreenGrab::grabScreen(int x, int y, int width, int height, Image& out) {
    out = Image();
    if (width <= 0 || height <= 0) return Result::success();
    // The limit is 536870911 pixels: 16384 by 16384 passes, 32768 by 16384 is one pixel too many.
    // Multiplying in 64 bits keeps the test itself from overflowing.
    if (static_cast<long long>(width) * height > kMaxPixels) return Result::failure();
    Rect bounds;
    const Result known = screen(bounds);
    if (!known.ok()) return known;
    const Rect area = intersection({x, y, width, height}, bounds);
    Image frame;
    if (area.width > 0 && area.height > 0) {
        // A known refusal is replayed as an unavailable result, so one branch below leads to the
        // portal both on the first refusal and on later grabs.
        Result grabbed = castRefused_ ? Result::unavailable(std::string()) : screenCast(area, frame);
        if (grabbed == Status::NotAvailable) {
            castRefused_ = true;
            grabbed = portalScreenshot(area, frame);
        }
        if (!grabbed.ok()) return grabbed;
    }
    // out is filled only from here on, so a grab that failed returns an empty image and not a
    // black one of the right size.
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<std::size_t>(width) * height, 0u); // outside the screen: zero
    PlaceFrame(frame, area, x, y, out);
    return Result::success();
}

// Creates a session, records the area in it, starts it, waits for the signal that names the
// PipeWire node, and reads one frame from that node. Only a refused CreateSession gives
// NotAvailable; errors in later steps are plain failures.
Result GnomeScreenGrab::screenCast(const Rect& area, Image& frame) {
    const QDBusMessage created = bus_.call(kScreenCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kScreenCast,
                                           "CreateSession", {QVariantMap()});
    const QString session = objectPath(created);
    if (session.isEmpty())
        return refusal(created) ? Result::unavailable(ErrorText(created).toStdString())
                                : Result::failure(ErrorText(created).toStdString());
    // Without the pointer, as the screen is without it on other desktops.
    const QDBusMessage recorded =
        bus_.call(kScreenCast, session, kScreenCastSession, "RecordArea",
                  {area.x, area.y, area.width, area.height, QVariantMap{{"cursor-mode", 0u}}});
    const QString stream = objectPath(recorded);
    Result result = Result::failure("截屏流没有开始：" + ErrorText(recorded).toStdString());
    if (!stream.isEmpty()) {
        // The catch must exist before Start is called, because the signal can arrive before
        // Start's reply and would then be lost.
        SignalCatch added(bus_, kScreenCast, stream, QStringLiteral("org.gnome.Mutter.ScreenCast.Stream"),
                          QStringLiteral("PipeWireStreamAdded"));
        const QDBusMessage started = bus_.call(kScreenCast, session, kScreenCastSession, "Start");
        QVariantList node;
        std::string why;
        if (started.type() != QDBusMessage::ReplyMessage)
            result = Result::failure("截屏没有开始(需要 PipeWire 在运行)：" + ErrorText(started).toStdString());
        else if (!added.wait(3000, {}, node) || node.isEmpty())
            result = Result::failure("GNOME 没有送来截屏流");
        else if (!pipeWire_.read(node.first().toUInt(), 3000, frame, why))
            result = Result::failure(why);
        else
            result = Result::success();
    }
    // Reached on success and on each failure after the session was created, so no recording is
    // left running. Its reply is ignored and the wait for it is limited to one second.
    bus_.call(kScreenCast, session, kScreenCastSession, "Stop", {}, 1000);
    return result;
}

Result GnomeScreenGrab::portalScreenshot(const Rect& area, Image& frame) {
    const QString screenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
    // The user may need time to answer, so the wait lasts up to two minutes; abandoned lets a
    // stopped run end it sooner, and slow passes a text while waiting and an empty one afterwards.
    PortalWait wait;
    wait.timeoutMs = 120000;
    wait.abandoned = [this] { return consent_.abandoned(); };
    wait.slow = [this](bool waiting) {
        consent_.asking(waiting ? "正在请求 GNOME 允许本程序截取屏幕，请在桌面弹出的对话框中回答" : "");
    };
    const PortalAnswer answer = AskPortal(bus_, screenshot, "Screenshot", {QString()},
                                          QVariantMap{{"interactive", false}, {"modal", false}}, wait);
    switch (answer.outcome) {
    case PortalAnswer::Outcome::Granted:
        break;
    case PortalAnswer::Outcome::Refused:
        return unavailable("用户没有允许本程序截取屏幕");
    case PortalAnswer::Outcome::NoAnswer:
        return unavailable(consent_.abandoned() ? "运行停止了，没有等到回答" : "截屏请求没有得到回答");
    case PortalAnswer::Outcome::Failed:
        return unavailable(
            "GNOME 拒绝了屏幕录制(ScreenCast)，桌面门户的截图(org.freedesktop.portal.Screenshot)也不可用：" +
            answer.error.toStdString());
    }
    // A picture file of the whole screen, made for this grab only: read, cut, removed.
    const QString path = QUrl(answer.results.value("uri").toString()).toLocalFile();
    // The constructor loads the whole picture into memory, so the file can be removed at once,
    // also when it could not be read.
    QImage picture(path);
    QFile::remove(path);
    if (picture.isNull()) return Result::failure("桌面门户的截图无法读取");
    // RGB32 stores each pixel as a 32-bit 0xffRRGGBB value, which lets the rows below be copied as
    // whole words. copy() returns an image of exactly the area's size, so PlaceFrame then copies
    // it one to one.
    picture = picture.convertToFormat(QImage::Format_RGB32).copy(area.x, area.y, area.width, area.height);
    frame.width = picture.width();
    frame.height = picture.height();
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    // Goes row by row through constScanLine, so the copy does not depend on how QImage spaces its
    // rows.
    for (int row = 0; row < frame.height; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(row));
        std::copy(line, line + frame.width, frame.pixels.begin() + static_cast<std::ptrdiff_t>(row) * frame.width);
    }
    return Result::success();
}

} // namespace platform::wayland::gnome
