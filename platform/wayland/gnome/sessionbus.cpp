/*
 * Wraps blocking calls on the session bus and lets a caller wait for one signal. Calls block the
 * calling thread, while signals arrive on a separate thread with its own event loop, so a caller
 * without a loop can still receive them. A SignalCatch has to be made before the call that
 * provokes its signal, and the SessionBus must outlive it. The catcher passes the arguments
 * between the two threads under a mutex.
 */
#include "sessionbus.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QThread>
#include <chrono>
#include <condition_variable>

namespace platform::wayland::gnome {

SessionBus::SessionBus() = default;

SessionBus::~SessionBus() {
    // The thread exists only if a signal was ever caught. Its loop must have ended before the
    // QThread is destroyed, since destroying a running one aborts the program.
    if (thread_) {
        thread_->quit();
        thread_->wait();
    }
}

QDBusConnection SessionBus::connection() {
    return QDBusConnection::sessionBus();
}

QDBusMessage SessionBus::call(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QVariantList& arguments, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return connection().call(message, QDBus::Block, timeoutMs);
}

// The value comes wrapped in a D-Bus variant and is unwrapped here. On failure the QVariant is
// invalid, so PortalOffers() reads a version of 0 and answers false.
QVariant SessionBus::property(const QString& service, const QString& path, const QString& interface,
                              const QString& name) {
    const QDBusMessage reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QVariant();
    return reply.arguments().first().value<QDBusVariant>().variant();
}

bool SessionBus::nameHasOwner(const QString& name) {
    QDBusConnectionInterface* bus = connection().interface();
    return bus && bus->isServiceRegistered(name).value();
}

// Started on first use and shared by the catchers; the lock keeps two first users from starting
// two threads.
QThread* SessionBus::signalThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName(QStringLiteral("rvx-session-bus"));
        thread_->start();
    }
    return thread_.get();
}

// Receives the signal on the bus's thread and hands it to the waiting one.
class SignalCatch::Catcher : public QObject {
    Q_OBJECT
public:
    bool wait(int timeoutMs, const Abandoned& abandoned, QVariantList& arguments) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::unique_lock<std::mutex> lock(mutex_);
        // A signal caught earlier is returned at once, even with no time left, which lets
        // AskPortal() wait twice on one catcher. A timeout of 120 ms sleeps in slices of about 50,
        // 50 and 20 ms.
        while (!caught_) {
            if (abandoned && abandoned()) return false;
            const auto now = std::chrono::steady_clock::now();
            if (now >= end) return false;
            // Short slices, so that a stop request is seen while the desktop waits for its user.
            arrived_.wait_for(lock,
                              std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(50)));
        }
        arguments = arguments_;
        return true;
    }

public slots:
    void caught(const QDBusMessage& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first signal counts; a later one must not replace arguments that the waiter may
        // be about to read.
        if (caught_) return;
        caught_ = true;
        arguments_ = message.arguments();
        arrived_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool caught_ = false;
    QVariantList arguments_;
};

SignalCatch::SignalCatch(SessionBus& bus, const QString& service, const QString& path, const QString& interface,
                         const QString& member)
    : bus_(bus), service_(service), path_(path), interface_(interface), member_(member), catcher_(new Catcher) {
    // Moved before connecting, so that the slot runs on the signal thread from the first delivery
    // on.
    catcher_->moveToThread(bus.signalThread());
    listening_ = bus_.connection().connect(service_, path_, interface_, member_, catcher_, SLOT(caught(QDBusMessage)));
}

SignalCatch::~SignalCatch() {
    if (listening_)
        bus_.connection().disconnect(service_, path_, interface_, member_, catcher_, SLOT(caught(QDBusMessage)));
    catcher_->deleteLater(); // on its own thread, after any delivery still queued there
}

bool SignalCatch::wait(int timeoutMs, const Abandoned& abandoned, QVariantList& arguments) {
    // When the connection failed, no signal can come, so this answers false immediately instead of
    // using up the timeout.
    return listening_ && catcher_->wait(timeoutMs, abandoned, arguments);
}

QString ErrorText(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return QString();
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorName() + ": " + reply.errorMessage();
}

} // namespace platform::wayland::gnome

#include "sessionbus.moc"
