// A remote-desktop session through the desktop portal (org.freedesktop.portal.RemoteDesktop), the way GNOME lets
// a program control a user's desktop: the user is asked once per session, in a dialog of the desktop's; the
// session shares the monitors too, so that motions take screen coordinates.
#pragma once

#include "platform/wayland/gnome/remoteinput.h"

#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

namespace platform::wayland::gnome {

class SessionBus;

class PortalRemoteDesktop final : public RemoteSession {
public:
    PortalRemoteDesktop(SessionBus& bus, UserConsent& consent, std::string desktop);
    ~PortalRemoteDesktop() override;

    Result open() override;
    bool isOpen() const override { return !session_.isEmpty(); }
    void close() override;
    bool asksUser() override { return true; }
    bool motionAbsolute(double x, double y) override;
    bool nudge() override;
    bool button(int evdevButton, bool down) override;
    bool key(int evdevKey, bool down) override;
    bool keysym(std::uint32_t keysym, bool down) override;

private:
    struct Stream {
        unsigned int node = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    bool notify(const QString& method, const QVariantList& arguments);
    Result refused(const std::string& why) const;

    SessionBus& bus_;
    UserConsent& consent_;
    std::string desktop_;
    QString session_;
    std::vector<Stream> streams_;
};

} // namespace platform::wayland::gnome
