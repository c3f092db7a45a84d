#include "portalrequest.h"

#include <QAtomicInt>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <chrono>

namespace platform::wayland::gnome {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

// How long an answer may take before the waiting run is told that the desktop is asking.
constexpr int kSlowMs = 400;

// The request object the portal makes for a token: .../request/<our unique name without ':' and with '_'>/<token>.
QString requestPath(SessionBus& bus, const QString& token) {
    QString sender = bus.connection().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

QString PortalToken() {
    static QAtomicInt counter;
    return QStringLiteral("rendavoxil%1_%2")
        .arg(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000)
        .arg(counter.fetchAndAddRelaxed(1));
}

PortalAnswer AskPortal(SessionBus& bus, const QString& interface, const QString& method, QVariantList arguments,
                       QVariantMap options, const PortalWait& wait) {
    PortalAnswer answer;
    const QString token = PortalToken();
    const QString path = requestPath(bus, token);
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    // Listening before the call: the answer may come before the call returns.
    SignalCatch response(bus, kPortalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                         QStringLiteral("Response"));
    const QDBusMessage reply = bus.call(kPortalService, kPortalPath, interface, method, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        answer.error = ErrorText(reply);
        return answer;
    }
    QVariantList signal;
    bool answered = response.wait(kSlowMs, wait.abandoned, signal);
    if (!answered && !(wait.abandoned && wait.abandoned()) && wait.timeoutMs > kSlowMs) {
        if (wait.slow) wait.slow(true);
        answered = response.wait(wait.timeoutMs - kSlowMs, wait.abandoned, signal);
        if (wait.slow) wait.slow(false);
    }
    if (!answered || signal.size() < 2) {
        // Gone unanswered: the dialog goes too.
        bus.call(kPortalService, path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"), {},
                 1000);
        answer.outcome = PortalAnswer::Outcome::NoAnswer;
        return answer;
    }
    // 0: granted, 1: the user said no, 2: ended otherwise.
    const uint code = signal.at(0).toUInt();
    answer.outcome = code == 0   ? PortalAnswer::Outcome::Granted
                     : code == 1 ? PortalAnswer::Outcome::Refused
                                 : PortalAnswer::Outcome::Failed;
    answer.results = qdbus_cast<QVariantMap>(signal.at(1));
    if (code == 2) answer.error = QStringLiteral("the portal ended the request");
    return answer;
}

bool PortalOffers(SessionBus& bus, const QString& interface) {
    QDBusConnectionInterface* names = bus.connection().interface();
    if (!names) return false;
    const bool present = names->isServiceRegistered(kPortalService).value() ||
                         names->activatableServiceNames().value().contains(kPortalService);
    // Asking for the version starts the portal when it is only startable.
    return present && bus.property(kPortalService, kPortalPath, interface, "version").toUInt() >= 1;
}

} // namespace platform::wayland::gnome
