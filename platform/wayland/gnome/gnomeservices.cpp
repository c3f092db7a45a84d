/*
 * Builds the set of services for a GNOME session and decides, from two environment variables and
 * what the session offers, which implementation stands behind input and grabs. The services share
 * one SessionBus, and input and clipboard share one SeatKeyboard. Input goes through
 * ChosenSession, which puts off the choice between portal and mutter until a session is first
 * needed. The members refer to each other by reference or plain pointer, so the order in which
 * they are built and destroyed matters.
 */
#include "gnomeservices.h"

#include "platform/wayland/focusclipboard.h"
#include "platform/wayland/gnome/gnomescreengrab.h"
#include "platform/wayland/gnome/mutterremotedesktop.h"
#include "platform/wayland/gnome/portalremotedesktop.h"
#include "platform/wayland/gnome/portalrequest.h"
#include "platform/wayland/gnome/remoteinput.h"
#include "platform/wayland/gnome/sessionbus.h"
#include "platform/wayland/gnome/shellservices.h"
#include "platform/wayland/seatkeyboard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace platform::wayland::gnome {

namespace {

// The first two force one way, even where it turns out not to work; the third asks the session bus
// at the first use.
enum class InputWay { Portal, Mutter, PortalWhereOffered };

// RENDAVOXIL_GNOME_INPUT: "portal" (ask the user), "mutter" (mutter's own interface, for sessions nobody
// watches), anything else or unset: the portal where the session offers it.
InputWay chosenInputWay() {
    // getenv returns null for an unset variable, which becomes an empty string and so falls
    // through to PortalWhereOffered. Case does not matter: "Portal" and "PORTAL" are the same.
    const char* value = std::getenv("RENDAVOXIL_GNOME_INPUT");
    std::string way = value ? value : "";
    std::transform(way.begin(), way.end(), way.begin(), [](unsigned char c) { return std::tolower(c); });
    if (way == "portal") return InputWay::Portal;
    if (way == "mutter") return InputWay::Mutter;
    return InputWay::PortalWhereOffered;
}

// RENDAVOXIL_GNOME_GRAB=portal: screenshots of the portal only (screen casts show GNOME's sharing indicator).
bool grabsThroughPortal() {
    const char* value = std::getenv("RENDAVOXIL_GNOME_GRAB");
    return value && strcasecmp(value, "portal") == 0;
}

// Decides on the first open whether the portal serves, and keeps to it.
class ChosenSession final : public RemoteSession {
public:
    // Only stores its arguments; no session object exists and the portal is not asked about until
    // open() or asksUser() is called.
    ChosenSession(SessionBus& bus, UserConsent& consent, const std::string& desktop, InputWay way)
        : bus_(bus), consent_(consent), desktop_(desktop), way_(way) {}

    Result open() override { return chosen().open(); }
    // isOpen, close and the input events below do not force the choice: before it is made there is
    // no session, so they report false or do nothing.
    bool isOpen() const override { return chosen_ && chosen_->isOpen(); }
    void close() override {
        if (chosen_) chosen_->close();
    }
    // Has to make the choice, since the answer depends on which session serves.
    bool asksUser() override { return chosen().asksUser(); }
    bool motionAbsolute(double x, double y) override { return chosen_ && chosen_->motionAbsolute(x, y); }
    bool nudge() override { return chosen_ && chosen_->nudge(); }
    bool button(int evdevButton, bool down) override { return chosen_ && chosen_->button(evdevButton, down); }
    bool key(int evdevKey, bool down) override { return chosen_ && chosen_->key(evdevKey, down); }
    bool keysym(std::uint32_t keysym, bool down) override { return chosen_ && chosen_->keysym(keysym, down); }

private:
    // Once chosen_ is set it is kept for this object's life, so a portal that appears or vanishes
    // later changes nothing. PortalOffers is called only for PortalWhereOffered; the forced ways
    // skip the query.
    RemoteSession& chosen() {
        if (!chosen_) {
            const bool portal = way_ == InputWay::Portal ||
                                (way_ == InputWay::PortalWhereOffered &&
                                 PortalOffers(bus_, QStringLiteral("org.freedesktop.portal.RemoteDesktop")));
            if (portal)
                chosen_ = std::make_unique<PortalRemoteDesktop>(bus_, consent_, desktop_);
            else
                chosen_ = std::make_unique<MutterRemoteDesktop>(bus_, desktop_);
        }
        return *chosen_;
    }

    SessionBus& bus_;
    UserConsent& consent_;
    std::string desktop_;
    InputWay way_;
    std::unique_ptr<RemoteSession> chosen_;
};

// Compares whole parts of a colon-separated list without regard to case. In "ubuntu:GNOME" the
// first part has 6 characters and is skipped, the second has 5 and matches "GNOME";
// "GNOME-Classic" does not match, because the length must be equal too. A null list has no tokens.
bool hasToken(const char* list, const char* token) {
    if (!list) return false;
    const std::size_t length = std::strlen(token);
    for (const char* part = list; *part;) {
        const char* end = std::strchr(part, ':');
        const std::size_t size = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
        if (size == length && strncasecmp(part, token, length) == 0) return true;
        if (!end) break;
        part = end + 1;
    }
    return false;
}

} // namespace

// Either sign is enough, so a session with an unset or different XDG_CURRENT_DESKTOP is still
// recognised by the protocol its compositor offers.
bool IsGnomeSession(bool compositorOffersGtkShell) {
    // XDG_CURRENT_DESKTOP is a list such as "ubuntu:GNOME".
    return compositorOffersGtkShell || hasToken(std::getenv("XDG_CURRENT_DESKTOP"), "GNOME");
}

// The bus comes first because the shell services, the input session and the grabs all hold a
// reference to it.
GnomeServices::GnomeServices(Connection& connection, UserConsent& consent, const std::string& desktop)
    : bus_(std::make_unique<SessionBus>()), shell_(std::make_unique<ShellServices>(*bus_, desktop)) {
    const InputWay way = chosenInputWay();
    auto session = std::make_unique<ChosenSession>(*bus_, consent, desktop, way);
    // The callbacks below capture plain pointers and not the unique_ptr members. They stay valid
    // because shell_ and input_ are not replaced after this constructor.
    ShellServices* shell = shell_.get();
    seatKeyboard_ = std::make_unique<SeatKeyboard>(connection);
    input_ = std::make_unique<RemoteInput>(
        std::move(session), [shell] { return shell->numLock(); }, *seatKeyboard_);
    // The name follows the configured way, not the session finally chosen, which is still open at
    // this point; the third text therefore names both.
    switch (way) {
    case InputWay::Portal:
        inputImplementation_ = "gnome: RemoteDesktop portal (asks the user once per run)";
        break;
    case InputWay::Mutter:
        inputImplementation_ = "gnome: mutter's RemoteDesktop (D-Bus)";
        break;
    case InputWay::PortalWhereOffered:
        inputImplementation_ = "gnome: RemoteDesktop portal (asks the user once per run), else mutter's RemoteDesktop";
        break;
    }
    // What the user granted for a run ends with it; mutter's own session asks nobody and is kept.
    RemoteInput* input = input_.get();
    // The callback keeps a plain pointer to the RemoteInput, so it may run only while this object
    // lives.
    consent.atRunEnd([input] { input->endRun(); });
    const bool portalGrabs = grabsThroughPortal();
    grab_ = std::make_unique<GnomeScreenGrab>(*bus_, consent, desktop, portalGrabs);
    grabImplementation_ = portalGrabs ? "gnome: the Screenshot portal, cut to the rectangle"
                                      : "gnome: mutter's ScreenCast (RecordArea) read from PipeWire, else the "
                                        "Screenshot portal";
    // Headless sessions have no keyboard until the program's own remote-desktop session brings one; a session
    // that would ask the user is not opened for the clipboard.
    clipboard_ = std::make_unique<FocusClipboard>(connection, *seatKeyboard_, desktop,
                                                  [input] { return input->openWithoutAsking(); });
}

// Defined here, where the types that the header only declares are complete, as unique_ptr needs to
// delete them. Members go in reverse order of declaration: the clipboard and input before the
// keyboard they use, and the bus last.
GnomeServices::~GnomeServices() = default;

Input& GnomeServices::input() {
    return *input_;
}
ScreenGrab& GnomeServices::screenGrab() {
    return *grab_;
}
// Windows, pointer and hotkeys are three interfaces of the same ShellServices object, so they
// share its state.
Windows& GnomeServices::windows() {
    return *shell_;
}
Pointer& GnomeServices::pointer() {
    return *shell_;
}
Hotkeys& GnomeServices::hotkeys() {
    return *shell_;
}
Clipboard& GnomeServices::clipboard() {
    return *clipboard_;
}

} // namespace platform::wayland::gnome
