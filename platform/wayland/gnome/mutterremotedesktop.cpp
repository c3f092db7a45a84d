/*
 * Sends pointer and keyboard events to mutter over D-Bus. open() creates a remote-desktop session,
 * links a screen cast to it for the coordinates, and stores the two object paths only when
 * everything has started. The event methods all go through notify(), which needs that stored
 * session and forgets it when a call fails, so that isOpen() turns false and the owner can open
 * again.
 */
#include "mutterremotedesktop.h"

#include "platform/wayland/gnome/sessionbus.h"

#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform::wayland::gnome {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kRemoteDesktopPath = QStringLiteral("/org/gnome/Mutter/RemoteDesktop");
const QString kRemoteSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
const QString kScreenCast = QStringLiteral("org.gnome.Mutter.ScreenCast");
const QString kScreenCastPath = QStringLiteral("/org/gnome/Mutter/ScreenCast");
const QString kScreenCastSession = QStringLiteral("org.gnome.Mutter.ScreenCast.Session");

// Larger than any stage: the stream's own coordinates are then the screen's, and mutter keeps the pointer on the
// monitors. Nothing reads the stream, so it costs nothing.
constexpr int kStageExtent = 16384;

// Gives an empty string for an error reply, a reply without arguments or a message that was never
// sent, which lets open() pass over steps whose predecessor failed.
QString objectPath(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QString();
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

} // namespace

MutterRemoteDesktop::MutterRemoteDesktop(SessionBus& bus, std::string desktop)
    : bus_(bus), desktop_(std::move(desktop)) {}

// Stops a session that is still open, so bus_ must outlive this object.
MutterRemoteDesktop::~MutterRemoteDesktop() {
    close();
}

Result MutterRemoteDesktop::refused(const std::string& why) const {
    return Result::unavailable(UnavailableText(Service::Input, desktop_, why));
}

// Closes an earlier session first, so at most one is stored at a time. A refusal at any step
// leaves the object closed.
Result MutterRemoteDesktop::open() {
    close();
    if (!bus_.connected()) return refused("连不上 D-Bus 会话总线(DBUS_SESSION_BUS_ADDRESS)");
    const QDBusMessage created = bus_.call(kRemoteDesktop, kRemoteDesktopPath, kRemoteDesktop, "CreateSession");
    const QString session = objectPath(created);
    if (session.isEmpty())
        return refused("GNOME 的远程桌面接口(org.gnome.Mutter.RemoteDesktop)拒绝了请求：" +
                       ErrorText(created).toStdString());
    // The cast session is tied to the remote-desktop session by this id; without the link, the
    // stream's path could not serve as the reference for absolute motions.
    const QString id = bus_.property(kRemoteDesktop, session, kRemoteSession, "SessionId").toString();
    const QDBusMessage cast = bus_.call(kScreenCast, kScreenCastPath, kScreenCast, "CreateSession",
                                        {QVariantMap{{"remote-desktop-session-id", id}}});
    const QString castSession = objectPath(cast);
    // Stays an invalid message when there is no cast session; objectPath then gives an empty
    // stream and Start is not called.
    QDBusMessage recorded;
    if (!castSession.isEmpty())
        recorded = bus_.call(kScreenCast, castSession, kScreenCastSession, "RecordArea",
                             {0, 0, kStageExtent, kStageExtent, QVariantMap()});
    const QString stream = objectPath(recorded);
    // Only the remote-desktop session is started here; the linked cast starts with it.
    const QDBusMessage started =
        stream.isEmpty() ? QDBusMessage() : bus_.call(kRemoteDesktop, session, kRemoteSession, "Start");
    if (started.type() != QDBusMessage::ReplyMessage) {
        // session_ is not set yet, so close() would not stop this half-built session; it has to be
        // stopped here.
        bus_.call(kRemoteDesktop, session, kRemoteSession, "Stop");
        // Reports the first step that failed: creating the cast, recording the area, or starting.
        const QString why = ErrorText(stream.isEmpty() ? (castSession.isEmpty() ? cast : recorded) : started);
        // Mutter needs PipeWire for the stream that gives motions their coordinates.
        return refused("GNOME 的远程桌面会话没有开始(需要 PipeWire 在运行)：" + why.toStdString());
    }
    session_ = session;
    stream_ = stream;
    return Result::success();
}

// Does nothing when no session is stored, so repeated calls are harmless. The wait for the reply
// is limited to one second.
void MutterRemoteDesktop::close() {
    if (session_.isEmpty()) return;
    bus_.call(kRemoteDesktop, session_, kRemoteSession, "Stop", {}, 1000);
    session_.clear();
    stream_.clear();
}

// Waits for mutter's reply to each event, so true means that mutter accepted it. Anything but a
// normal reply, a timeout included, counts as the end of the session.
bool MutterRemoteDesktop::notify(const QString& method, const QVariantList& arguments) {
    if (session_.isEmpty()) return false;
    if (bus_.call(kRemoteDesktop, session_, kRemoteSession, method, arguments).type() == QDBusMessage::ReplyMessage)
        return true;
    session_.clear(); // gone: the next call opens another
    return false;
}

bool MutterRemoteDesktop::motionAbsolute(double x, double y) {
    // The stream's path tells mutter which coordinates x and y are in; the stream begins at 0, 0,
    // so they equal screen coordinates.
    return notify("NotifyPointerMotionAbsolute", {stream_, x, y});
}

bool MutterRemoteDesktop::nudge() {
    // A relative motion by zero produces pointer activity without moving the pointer.
    return notify("NotifyPointerMotionRelative", {0.0, 0.0});
}

bool MutterRemoteDesktop::button(int evdevButton, bool down) {
    return notify("NotifyPointerButton", {evdevButton, down});
}

bool MutterRemoteDesktop::key(int evdevKey, bool down) {
    // D-Bus checks argument types strictly: the key code and keysym go as unsigned integers, hence
    // the casts, while the button above goes as a signed one.
    return notify("NotifyKeyboardKeycode", {static_cast<uint>(evdevKey), down});
}

bool MutterRemoteDesktop::keysym(std::uint32_t keysym, bool down) {
    return notify("NotifyKeyboardKeysym", {static_cast<uint>(keysym), down});
}

} // namespace platform::wayland::gnome
