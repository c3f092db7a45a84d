/*
 * Takes pictures of the screen by asking KWin over the session bus and reading the raw pixels from
 * a pipe. grabScreen clips the wanted rectangle to the area that holds the screens, has capture
 * fetch that part, and copies it into a picture of the full wanted size. capture sends the call
 * without blocking, drains the pipe while the reply is on its way, then uses the size, stride and
 * format in the reply to turn the bytes into 32-bit pixels. ScreenShotOffered asks beforehand
 * whether the interface is there and, if not, works out a reason from KWin's compositing type.
 */
#include "kwinscreenshot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform::wayland::kde {

namespace {

const char kKWin[] = "org.kde.KWin";
const char kScreenShotPath[] = "/org/kde/KWin/ScreenShot2";
const char kScreenShotInterface[] = "org.kde.KWin.ScreenShot2";
// Used twice in capture: as the timeout of the D-Bus call and as the limit for reading the pipe.
constexpr int kGrabTimeoutMs = 10000;

// Blocks for up to 5 seconds; a failure comes back as an error message, which the callers tell
// apart by its type.
QDBusMessage property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kKWin), path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({interface, name});
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

// Properties.Get wraps its value in a D-Bus variant, which is unwrapped here; an error or an empty
// reply gives an empty string.
QString propertyText(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QString();
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

// Owns both ends of a pipe. An end that is closed or was never made is -1, so closing it again, as
// the destructor does after an early closeEnd, has no effect.
class Pipe {
public:
    Pipe() {
        // Close-on-exec keeps a program started meanwhile from inheriting the write end, which
        // would stop the reader from ever seeing the end of the data.
        if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    bool made() const { return ends_[0] >= 0; }
    int readEnd() const { return ends_[0]; }
    int writeEnd() const { return ends_[1]; }
    void closeEnd(int end) {
        if (ends_[end] >= 0) close(ends_[end]);
        ends_[end] = -1;
    }

private:
    int ends_[2];
};

// Reads what is there without waiting longer than waitMs; false once the pipe is closed or broken.
bool readSome(int fd, QByteArray& data, int waitMs) {
    pollfd poller{fd, POLLIN, 0};
    // A timeout is no end of the data: the answer is true with nothing added, and the caller's
    // deadline decides when to give up.
    if (poll(&poller, 1, waitMs) <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // Zero bytes means that no write end is open any more.
    if (n <= 0) return false;
    data.append(buffer, static_cast<int>(n));
    return true;
}

} // namespace

bool ScreenShotOffered(std::string& why) {
    why.clear();
    // Any reply to the version query proves that the interface is there; the number itself is not
    // looked at.
    const QDBusMessage version = property(QString::fromLatin1(kScreenShotPath),
                                          QString::fromLatin1(kScreenShotInterface), QStringLiteral("Version"));
    if (version.type() == QDBusMessage::ReplyMessage) return true;
    // The interface is the screenshot effect's, which KWin has only while it composites with OpenGL.
    const QString compositing = propertyText(property(
        QStringLiteral("/Compositor"), QStringLiteral("org.kde.kwin.Compositing"), QStringLiteral("compositingType")));
    if (compositing.isEmpty())
        why = "KWin 不在会话总线上(org.kde.KWin)，没有它的截屏接口";
    else if (compositing.startsWith(QLatin1String("gl")))
        why = "KWin 没有截屏接口(org.kde.KWin.ScreenShot2)：它的截屏效果没有载入";
    else
        why = "KWin 以 " + compositing.toStdString() +
              " 合成，而它的截屏接口(org.kde.KWin.ScreenShot2)只在 OpenGL 合成时才有(要有显卡)";
    return false;
}

KWinScreenShot::KWinScreenShot(ScreenArea area, const std::string& desktop)
    : area_(std::move(area)), desktop_(desktop) {}

Result KWinScreenShot::screenSize(int& width, int& height) {
    width = height = 0;
    int x = 0, y = 0;
    if (!area_(x, y, width, height))
        return Result::unavailable(
            UnavailableText(Service::ScreenGrab, desktop_, "不知道屏幕有多大(与 KWin 的连接已断开)"));
    // The picture code counts from the top-left corner of the screen, which is the layout's.
    width += x;
    height += y;
    return Result::success();
}

Result KWinScreenShot::grabScreen(int x, int y, int width, int height, Image& out) {
    out = Image{};
    // An empty rectangle is a success with an empty picture, and KWin is not asked.
    if (width <= 0 || height <= 0) return Result::success();
    // Keeps the picture's bytes, four to a pixel, within an int. The product is taken in 64 bits:
    // 30000 by 20000 is 600000000 pixels, above the limit of 536870911, and is refused.
    if (static_cast<long long>(width) * height > INT_MAX / 4) return Result::failure();
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    if (!area_(areaX, areaY, areaWidth, areaHeight))
        return Result::unavailable(
            UnavailableText(Service::ScreenGrab, desktop_, "不知道屏幕在哪里(与 KWin 的连接已断开)"));
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0u);
    // Only the part on the screens is asked for; the rest stays zero.
    const long long left = std::max<long long>(x, areaX), top = std::max<long long>(y, areaY);
    // The edges are added in 64 bits, so that a rectangle near the end of the int range does not
    // overflow. With x = -100, width = 300 and screens from 0 to 1920, left is 0 and right is 200.
    const long long right =
        std::min<long long>(static_cast<long long>(x) + width, static_cast<long long>(areaX) + areaWidth);
    const long long bottom =
        std::min<long long>(static_cast<long long>(y) + height, static_cast<long long>(areaY) + areaHeight);
    // A rectangle wholly off the screens succeeds with its pixels all zero.
    if (left >= right || top >= bottom) return Result::success();
    Image part;
    const Result captured = capture(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                    static_cast<int>(bottom - top), part);
    // The zeroed picture is dropped, so that a failed grab cannot pass for a black screen.
    if (!captured.ok()) {
        out = Image{};
        return captured;
    }
    // Each row lands at its offset inside the wanted rectangle: with x = -100 and left = 0 the
    // copy starts at column 100, and columns 0 to 99 stay zero.
    for (int row = 0; row < part.height; ++row)
        std::copy_n(part.pixels.begin() + static_cast<long>(row) * part.width, part.width,
                    out.pixels.begin() + (static_cast<long>(top - y) + row) * width + (left - x));
    return Result::success();
}

// Fills part with exactly width by height pixels on success. The caller has clipped the rectangle,
// so both are above zero.
Result KWinScreenShot::capture(int x, int y, int width, int height, Image& part) {
    Pipe pipe;
    if (!pipe.made()) return Result::failure("无法为截屏建立管道");
    QDBusPendingCall pending = [&] {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QString::fromLatin1(kKWin), QString::fromLatin1(kScreenShotPath),
                                           QString::fromLatin1(kScreenShotInterface), QStringLiteral("CaptureArea"));
        // What is on the screen, the program's own windows too, in the screen's own pixels as the pointer counts them.
        const QVariantMap options{{QStringLiteral("include-cursor"), false},
                                  {QStringLiteral("native-resolution"), false},
                                  {QStringLiteral("hide-caller-windows"), false}};
        message.setArguments({x, y, static_cast<uint>(width), static_cast<uint>(height), options,
                              QVariant::fromValue(QDBusUnixFileDescriptor(pipe.writeEnd()))});
        return QDBusConnection::sessionBus().asyncCall(message, kGrabTimeoutMs);
    }();
    pipe.closeEnd(1); // KWin writes through its own copy
    // KWin may write before it replies: the pipe is read while the reply is awaited, so that neither waits on
    // the other.
    QByteArray data;
    // One deadline covers both reading loops, before the reply and after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGrabTimeoutMs);
    bool open = true;
    while (!pending.isFinished() && std::chrono::steady_clock::now() < deadline) {
        // The short wait of 20 ms lets the loop notice the reply soon. Once the pipe has ended
        // only the reply is left to wait for, and polling the pipe again would spin.
        if (open)
            open = readSome(pipe.readEnd(), data, 20);
        else
            pending.waitForFinished();
    }
    // When the deadline passed first, this waits until the call's own timeout turns it into an
    // error.
    pending.waitForFinished();
    const QDBusPendingReply<QVariantMap> reply(pending);
    if (reply.isError()) {
        const QString error = reply.error().name() + QStringLiteral(": ") + reply.error().message();
        // A refusal for lack of permission is reported as unavailable, with its reason; other
        // errors count as a failure of this one grab.
        if (reply.error().name().endsWith(QLatin1String(".NoAuthorized")))
            return Result::unavailable(UnavailableText(
                Service::ScreenGrab, desktop_,
                "KWin 不让本程序截屏(org.kde.KWin.ScreenShot2)：它只让桌面文件里列出这个接口的程序截屏"));
        return Result::failure("KWin 没有截屏：" + error.toStdString());
    }
    const QVariantMap results = reply.value();
    const int shotWidth = results.value(QStringLiteral("width")).toInt();
    const int shotHeight = results.value(QStringLiteral("height")).toInt();
    const int stride = results.value(QStringLiteral("stride")).toInt();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
    // A key missing from the reply reads as 0 or as empty text, and is refused here before the
    // numbers describe a buffer to QImage.
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw") || shotWidth <= 0 || shotHeight <= 0 ||
        stride < shotWidth || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return Result::failure("KWin 的截屏回答看不懂");
    // A stride of 7680 bytes and 1080 rows make 8294400 bytes to wait for.
    const qint64 size = static_cast<qint64>(stride) * shotHeight;
    // The reply may overtake the pixels, so the rest is read here until the size is reached, the
    // pipe ends or the time is up.
    while (data.size() < size && open && std::chrono::steady_clock::now() < deadline)
        open = readSome(pipe.readEnd(), data, 100);
    if (data.size() < size) return Result::failure("KWin 没有交出整个画面");
    // This QImage uses the bytes of data without copying them, so data must stay alive and
    // unchanged while the image is in use.
    QImage image(reinterpret_cast<const uchar*>(data.constData()), shotWidth, shotHeight, stride, format);
    // A screen whose pixels are finer than its coordinates: the picture in the coordinates' size.
    if (shotWidth != width || shotHeight != height)
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // RGB32 holds each pixel in one 32-bit word, which lets the rows below be copied as uint32
    // values whatever format KWin sent.
    image = image.convertToFormat(QImage::Format_RGB32);
    part.width = width;
    part.height = height;
    part.pixels.resize(static_cast<size_t>(width) * height);
    // Copied row by row, because a QImage's rows may be padded while those of part follow each
    // other without gaps.
    for (int row = 0; row < height; ++row)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(image.constScanLine(row)), width,
                    part.pixels.begin() + static_cast<long>(row) * width);
    return Result::success();
}

} // namespace platform::wayland::kde
