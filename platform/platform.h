// The system as the interpreter and the window see it: a desktop made of services, one interface each
// (platform/services/), chosen at run time where a system has more than one kind of desktop. A backend is a
// set of service implementations, and a desktop may mix them (Wayland input beside the processes that POSIX
// systems share). Plain C++17 so that each backend builds on its own; texts are UTF-8, paths are in the
// system's file-name encoding.
#pragma once

#include "platform/result.h"
#include "platform/service.h"
#include "platform/services/clipboard.h"
#include "platform/services/connections.h"
#include "platform/services/folders.h"
#include "platform/services/hotkeys.h"
#include "platform/services/input.h"
#include "platform/services/integration.h"
#include "platform/services/opener.h"
#include "platform/services/pointer.h"
#include "platform/services/processes.h"
#include "platform/services/recording.h"
#include "platform/services/screengrab.h"
#include "platform/services/terminal.h"
#include "platform/services/windows.h"
#include "platform/userconsent.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Unavailable;

// Every service in one class, for an implementation that gives them all (a whole backend, the recording fake).
class EveryService : public Input,
                     public Pointer,
                     public Hotkeys,
                     public ScreenGrab,
                     public Windows,
                     public Processes,
                     public Clipboard,
                     public Recording,
                     public Integration,
                     public Folders,
                     public Opener,
                     public Connections,
                     public Terminal {};

class Platform {
public:
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Input& input() const { return get<Input>(); }
    Pointer& pointer() const { return get<Pointer>(); }
    Hotkeys& hotkeys() const { return get<Hotkeys>(); }
    ScreenGrab& screen() const { return get<ScreenGrab>(); }
    Windows& windows() const { return get<Windows>(); }
    Processes& processes() const { return get<Processes>(); }
    Clipboard& clipboard() const { return get<Clipboard>(); }
    Recording& recording() const { return get<Recording>(); }
    Integration& integration() const { return get<Integration>(); }
    Folders& folders() const { return get<Folders>(); }
    Opener& opener() const { return get<Opener>(); }
    Connections& connections() const { return get<Connections>(); }
    Terminal& terminal() const { return get<Terminal>(); }

    // The desktop as its users know it ("X11", "Windows", "Wayland: sway"), named by the services it cannot give.
    const std::string& desktopName() const { return desktopName_; }
    // Whether the desktop (X server, compositor, window station) can be reached at all.
    virtual bool hasDesktop() = 0;
    // The Qt platform plugin the program's own window uses on this desktop ("xcb", "wayland"); empty leaves it
    // to Qt.
    virtual std::string toolkitPlatform() const { return std::string(); }
    // Which implementation serves the service here ("x11: XTest"), or why none does.
    const std::string& implementationOf(Service service) const { return slots_[index(service)].implementation; }
    // Where the services that ask the desktop's user before they act meet the run that waits for the answer.
    UserConsent& consent() { return consent_; }

protected:
    explicit Platform(std::string desktopName);
    // service serves S from now on; it must outlive this object.
    template <class S> void provide(S& service, std::string implementation) {
        Slot& slot = slots_[index(S::kService)];
        slot.service = static_cast<void*>(&service);
        slot.implementation = std::move(implementation);
    }
    // services serves every service, all by the one implementation.
    void provideEvery(EveryService& services, const std::string& implementation);
    // This desktop cannot give the service: its calls answer NotAvailable with why, which says what is missing.
    void provideNone(Service service, const std::string& why);

private:
    struct Slot {
        void* service = nullptr;
        std::string implementation;
    };
    // The one of services' interfaces that serves service.
    void provideFrom(Service service, EveryService& services, const std::string& implementation);
    static constexpr std::size_t index(Service service) { return static_cast<std::size_t>(service); }
    template <class S> S& get() const { return *static_cast<S*>(slots_[index(S::kService)].service); }

    std::string desktopName_;
    UserConsent consent_;
    std::array<Slot, kServiceCount> slots_;
    std::vector<std::unique_ptr<Unavailable>> none_;
};

// The desktop of this session: on Linux chosen at run time (RENDAVOXIL_PLATFORM, else WAYLAND_DISPLAY, else
// X11), elsewhere the system's own.
std::unique_ptr<Platform> createPlatform();

// Why createPlatform cannot honour the environment (a RENDAVOXIL_PLATFORM it does not know); empty when it can.
std::string desktopChoiceProblem();

} // namespace platform
