// A remote-desktop session through mutter's own D-Bus interface (org.gnome.Mutter.RemoteDesktop), which asks
// nobody: the session with a linked screen-cast stream over the whole stage, so that absolute motions take
// screen coordinates. It lives as long as the program's bus connection, or until close().
#pragma once

#include "platform/wayland/gnome/remoteinput.h"

#include <QString>
#include <QVariantList>
#include <string>

namespace platform::wayland::gnome {

class SessionBus;

class MutterRemoteDesktop final : public RemoteSession {
public:
    // desktop names the desktop in the reasons given.
    MutterRemoteDesktop(SessionBus& bus, std::string desktop);
    ~MutterRemoteDesktop() override;

    Result open() override;
    bool isOpen() const override { return !session_.isEmpty(); }
    void close() override;
    bool asksUser() override { return false; }
    bool motionAbsolute(double x, double y) override;
    bool nudge() override;
    bool button(int evdevButton, bool down) override;
    bool key(int evdevKey, bool down) override;
    bool keysym(std::uint32_t keysym, bool down) override;

private:
    bool notify(const QString& method, const QVariantList& arguments);
    Result refused(const std::string& why) const;

    SessionBus& bus_;
    std::string desktop_;
    QString session_; // the remote-desktop session's object path, empty when none is open
    QString stream_;  // the linked stream's object path
};

} // namespace platform::wayland::gnome
