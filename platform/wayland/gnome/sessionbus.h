// The session bus as the GNOME services use it: calls that block the calling thread, from any thread, and
// signals caught on a thread of the bus's own so that any thread can wait for them.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace platform::wayland::gnome {

// Whether a wait should give up early (a stop request); may be empty.
using Abandoned = std::function<bool()>;

class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The program's connection to the session bus (connected on first use); it lives as long as the program,
    // and so do the sessions the desktop ties to it.
    QDBusConnection connection();
    bool connected() { return connection().isConnected(); }
    // The reply of a method call, or the error message in its place.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}, int timeoutMs = 5000);
    // A property of an object; invalid when it cannot be read.
    QVariant property(const QString& service, const QString& path, const QString& interface, const QString& name);
    bool nameHasOwner(const QString& name);
    // The thread the caught signals arrive on.
    QThread* signalThread();

private:
    std::mutex mutex_;
    std::unique_ptr<QThread> thread_;
};

// One signal caught for a waiting thread: made before the call that causes it, waited for after.
class SignalCatch {
public:
    SignalCatch(SessionBus& bus, const QString& service, const QString& path, const QString& interface,
                const QString& member);
    ~SignalCatch();
    SignalCatch(const SignalCatch&) = delete;
    SignalCatch& operator=(const SignalCatch&) = delete;

    // Whether the bus took the match.
    bool listening() const { return listening_; }
    // The first signal's arguments, once it came; false after timeoutMs or when abandoned() said so.
    bool wait(int timeoutMs, const Abandoned& abandoned, QVariantList& arguments);

private:
    class Catcher;
    SessionBus& bus_;
    QString service_, path_, interface_, member_;
    Catcher* catcher_; // lives on the bus's signal thread
    bool listening_ = false;
};

// A bus error as words for the user: its name and message.
QString ErrorText(const QDBusMessage& reply);

} // namespace platform::wayland::gnome
