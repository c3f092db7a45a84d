// Screen grabs on GNOME: a screen cast of the rectangle (org.gnome.Mutter.ScreenCast RecordArea) whose first
// frame is read from PipeWire; where mutter refuses screen casts, the portal's screenshot of the whole screen,
// cut to the rectangle (the desktop may ask its user once).
#pragma once

#include "platform/platform.h"
#include "platform/wayland/gnome/pipewireframe.h"
#include "platform/wayland/gnome/shellwindows.h"

#include <QString>
#include <atomic>
#include <string>

namespace platform::wayland::gnome {

class SessionBus;

class GnomeScreenGrab final : public ScreenGrab {
public:
    // throughPortal: the portal's screenshots from the start, without trying screen casts.
    GnomeScreenGrab(SessionBus& bus, UserConsent& consent, std::string desktop, bool throughPortal);
    ~GnomeScreenGrab() override;

    Result screenSize(int& width, int& height) override;
    Result grabScreen(int x, int y, int width, int height, Image& out) override;

private:
    // The screen's rectangle in stage coordinates; NotAvailable when mutter gives none.
    Result screen(Rect& bounds);
    // The area's pixels at its own size; Failed with why, NotAvailable when mutter refuses screen casts.
    Result screenCast(const Rect& area, Image& frame);
    Result portalScreenshot(const Rect& area, Image& frame);
    Result unavailable(const std::string& why) const;

    SessionBus& bus_;
    UserConsent& consent_;
    std::string desktop_;
    PipeWireFrame pipeWire_;
    std::atomic<bool> castRefused_{false}; // once mutter refused, the portal serves
};

// Copies frame, scaled to area's size where the desktop gave another (a scaled monitor), into out at area's
// place relative to (originX, originY).
void PlaceFrame(const Image& frame, const Rect& area, int originX, int originY, Image& out);

} // namespace platform::wayland::gnome
