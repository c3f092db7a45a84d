#include "platform.h"

#include "unavailable.h"

namespace platform {

Platform::Platform(std::string desktopName) : desktopName_(std::move(desktopName)) {
    // Until a backend provides them, the services say that this program has none for the desktop.
    for (int service = 0; service < kServiceCount; ++service)
        provideNone(static_cast<Service>(service), "本程序没有为它实现这项服务");
}

Platform::~Platform() = default;

void Platform::provideEvery(EveryService& services, const std::string& implementation) {
    for (int service = 0; service < kServiceCount; ++service)
        provideFrom(static_cast<Service>(service), services, implementation);
}

void Platform::provideNone(Service service, const std::string& why) {
    none_.push_back(std::make_unique<Unavailable>(service, desktopName_, why));
    provideFrom(service, *none_.back(), "not available: " + none_.back()->reason());
}

void Platform::provideFrom(Service service, EveryService& services, const std::string& implementation) {
    switch (service) {
    case Service::Input:
        return provide<Input>(services, implementation);
    case Service::Pointer:
        return provide<Pointer>(services, implementation);
    case Service::Hotkeys:
        return provide<Hotkeys>(services, implementation);
    case Service::ScreenGrab:
        return provide<ScreenGrab>(services, implementation);
    case Service::Windows:
        return provide<Windows>(services, implementation);
    case Service::Processes:
        return provide<Processes>(services, implementation);
    case Service::Clipboard:
        return provide<Clipboard>(services, implementation);
    case Service::Recording:
        return provide<Recording>(services, implementation);
    case Service::Integration:
        return provide<Integration>(services, implementation);
    case Service::Folders:
        return provide<Folders>(services, implementation);
    case Service::Opener:
        return provide<Opener>(services, implementation);
    case Service::Connections:
        return provide<Connections>(services, implementation);
    case Service::Terminal:
        return provide<Terminal>(services, implementation);
    }
}

} // namespace platform
