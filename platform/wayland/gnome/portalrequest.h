// One request to the desktop portal (xdg-desktop-portal): the call, and the Response it sends when the request
// is done, which may be after the user answered a dialog of the desktop's.
#pragma once

#include "platform/wayland/gnome/sessionbus.h"

#include <QString>
#include <QVariantMap>

namespace platform::wayland::gnome {

extern const QString kPortalService;
extern const QString kPortalPath;

struct PortalAnswer {
    enum class Outcome { Granted, Refused, NoAnswer, Failed };
    Outcome outcome = Outcome::Failed;
    QVariantMap results;
    QString error; // for Failed: why the call itself failed
};

struct PortalWait {
    int timeoutMs = 5000;
    Abandoned abandoned;
    // Called once when the answer has not come within a moment (a dialog is probably up), and with false when
    // the wait is over.
    std::function<void(bool waiting)> slow;
};

// Calls interface.method(arguments..., options) on the portal; options gets the request's handle token.
PortalAnswer AskPortal(SessionBus& bus, const QString& interface, const QString& method, QVariantList arguments,
                       QVariantMap options, const PortalWait& wait);

// Whether the portal is on the bus (running or startable) and offers interface.
bool PortalOffers(SessionBus& bus, const QString& interface);

// A fresh token for a request or session handle.
QString PortalToken();

} // namespace platform::wayland::gnome
