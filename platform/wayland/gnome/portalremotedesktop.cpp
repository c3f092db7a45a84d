/*
 * Drives one portal session from creation to close and sends input through it. open() makes four
 * requests in a fixed order, the later three built on the handle that the first returns, and keeps
 * the monitors' geometry from the last answer. The input methods share one sender, which adds the
 * handle and closes the session when a call fails, so that isOpen() turning false makes
 * RemoteInput open it again. Handle and monitor list have no lock here: RemoteInput makes its
 * calls under its own mutex.
 */
#include "portalremotedesktop.h"

#include "platform/wayland/gnome/portalrequest.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

namespace platform::wayland::gnome {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
// Serves as the request and as the mask for the answer: 1 | 2 is 3, so a "devices" answer of 1
// gives 1 & 3 = 1, which is not 3, and open() refuses it.
constexpr uint kKeyboardAndPointer = 1 | 2;
constexpr uint kMonitors = 1;

// The handle is taken as an object path or as a plain string, whichever type the variant carries.
QString sessionHandle(const QVariant& value) {
    return value.canConvert<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path() : value.toString();
}

// The (ii) of a stream's "position" or "size".
void pairOf(const QVariant& value, int& first, int& second) {
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
}

} // namespace

PortalRemoteDesktop::PortalRemoteDesktop(SessionBus& bus, UserConsent& consent, std::string desktop)
    : bus_(bus), consent_(consent), desktop_(std::move(desktop)) {}

PortalRemoteDesktop::~PortalRemoteDesktop() {
    close();
}

Result PortalRemoteDesktop::refused(const std::string& why) const {
    return Result::unavailable(UnavailableText(Service::Input, desktop_, why));
}

// Drops an earlier session first, so the steps start with no handle and no streams. isOpen() is
// true as soon as the handle is stored, long before the user has agreed, hence each later failure
// has to close() before it returns.
Result PortalRemoteDesktop::open() {
    close();
    PortalWait quick;
    quick.abandoned = [this] { return consent_.abandoned(); };
    const auto failed = [&](const char* step, const PortalAnswer& answer) {
        if (!session_.isEmpty()) close();
        return refused(std::string("桌面门户的远程桌面(") + step + ")失败：" + answer.error.toStdString());
    };
    PortalAnswer answer = AskPortal(bus_, kRemoteDesktop, "CreateSession", {},
                                    QVariantMap{{"session_handle_token", PortalToken()}}, quick);
    if (answer.outcome != PortalAnswer::Outcome::Granted) return failed("CreateSession", answer);
    session_ = sessionHandle(answer.results.value("session_handle"));
    const QDBusObjectPath session(session_);
    answer = AskPortal(bus_, kRemoteDesktop, "SelectDevices", {QVariant::fromValue(session)},
                       QVariantMap{{"types", kKeyboardAndPointer}}, quick);
    if (answer.outcome != PortalAnswer::Outcome::Granted) return failed("SelectDevices", answer);
    // The monitors as streams: absolute motions are made relative to one of them.
    answer = AskPortal(bus_, kScreenCast, "SelectSources", {QVariant::fromValue(session)},
                       QVariantMap{{"types", kMonitors}, {"multiple", true}}, quick);
    if (answer.outcome != PortalAnswer::Outcome::Granted) return failed("SelectSources", answer);

    // The user answers a dialog of the desktop's now; the run says what is being asked and may be stopped.
    PortalWait dialog = quick;
    // Five minutes, because a person answers this one; the other requests keep PortalWait's 5000
    // ms. The copied abandoned callback can still end the wait early.
    dialog.timeoutMs = 300000;
    consent_.asking("正在请求 GNOME 允许本程序控制键盘和鼠标，请在桌面弹出的“远程桌面”对话框中回答");
    answer = AskPortal(bus_, kRemoteDesktop, "Start", {QVariant::fromValue(session), QString()}, QVariantMap(), dialog);
    consent_.asking(std::string());
    switch (answer.outcome) {
    case PortalAnswer::Outcome::Granted:
        break;
    case PortalAnswer::Outcome::Refused:
        close();
        return refused("用户没有允许本程序控制键盘和鼠标");
    case PortalAnswer::Outcome::NoAnswer:
        close();
        return refused(consent_.abandoned() ? "运行停止了，没有等到回答" : "控制键盘和鼠标的请求没有得到回答");
    case PortalAnswer::Outcome::Failed:
        return failed("Start", answer);
    }
    // Shared without "remote interaction" the session has the monitors but neither keyboard nor pointer.
    if ((answer.results.value("devices").toUInt() & kKeyboardAndPointer) != kKeyboardAndPointer) {
        close();
        return refused("用户共享了屏幕，但没有打开“允许远程交互”，本程序不能控制键盘和鼠标");
    }
    const QDBusArgument streams = answer.results.value("streams").value<QDBusArgument>();
    // QDBusArgument is read strictly in sequence: the node, then the property map, inside begin
    // and end calls that must match the nesting of the message.
    streams.beginArray();
    while (!streams.atEnd()) {
        Stream stream;
        QVariantMap properties;
        streams.beginStructure();
        streams >> stream.node >> properties;
        streams.endStructure();
        pairOf(properties.value("position"), stream.x, stream.y);
        pairOf(properties.value("size"), stream.width, stream.height);
        streams_.push_back(stream);
    }
    streams.endArray();
    if (streams_.empty()) {
        close();
        return refused("桌面门户没有共享任何显示器，鼠标无法定位");
    }
    return Result::success();
}

void PortalRemoteDesktop::close() {
    // Makes repeated calls harmless: notify() may already have closed the session when RemoteInput
    // or the destructor closes it again.
    if (session_.isEmpty()) return;
    // The handle is the object path of this call, so it is cleared only afterwards. The reply is
    // ignored and the wait capped at 1000 ms, as the session is forgotten here either way.
    bus_.call(kPortalService, session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"), {},
              1000);
    session_.clear();
    streams_.clear();
}

// Puts the handle and an empty option map before the method's own arguments. Their C++ types
// decide the D-Bus signature, which is why the callers pass 0.0, 1u or a cast to int.
bool PortalRemoteDesktop::notify(const QString& method, const QVariantList& arguments) {
    if (session_.isEmpty()) return false;
    QVariantList all{QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap()};
    all.append(arguments);
    if (bus_.call(kPortalService, kPortalPath, kRemoteDesktop, method, all).type() == QDBusMessage::ReplyMessage)
        return true;
    close(); // the user ended the sharing, or the portal went away
    return false;
}

bool PortalRemoteDesktop::motionAbsolute(double x, double y) {
    if (streams_.empty()) return false;
    // The monitor that holds the point, else the first: the desktop keeps the pointer on its monitors.
    const Stream* target = &streams_.front();
    // The right and bottom edges are exclusive, so neighbouring monitors don't both claim a point.
    // With 1920x1080 monitors at (0,0) and (1920,0), the point (2000,100) picks the second and is
    // sent as (80,100). If streams overlap, the last match wins.
    for (const Stream& stream : streams_)
        if (x >= stream.x && y >= stream.y && x < stream.x + stream.width && y < stream.y + stream.height)
            target = &stream;
    return notify("NotifyPointerMotionAbsolute", {target->node, x - target->x, y - target->y});
}

bool PortalRemoteDesktop::nudge() {
    return notify("NotifyPointerMotion", {0.0, 0.0});
}

bool PortalRemoteDesktop::button(int evdevButton, bool down) {
    return notify("NotifyPointerButton", {evdevButton, down ? 1u : 0u});
}

bool PortalRemoteDesktop::key(int evdevKey, bool down) {
    return notify("NotifyKeyboardKeycode", {evdevKey, down ? 1u : 0u});
}

bool PortalRemoteDesktop::keysym(std::uint32_t keysym, bool down) {
    return notify("NotifyKeyboardKeysym", {static_cast<int>(keysym), down ? 1u : 0u});
}

} // namespace platform::wayland::gnome
