// Hotkey presses that a Wayland desktop reports on a thread of its own, delivered on the GUI thread to the handler
// set at that moment; the handler is shared with the deliveries on their way, which may come after their sender.
#pragma once

#include "platform/services/hotkeys.h"

#include <memory>
#include <mutex>

namespace platform::wayland {

class HotkeyDelivery {
public:
    void setHandler(HotkeyHandler handler);
    // From any thread; nothing happens without an application to deliver on.
    void deliver(int id);

private:
    struct Shared {
        std::mutex mutex;
        HotkeyHandler handler;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace platform::wayland
