/*
 * Carries a hotkey press from the reporting thread to the application's thread through Qt's event
 * queue.
 */
#include "hotkeydelivery.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform::wayland {

void HotkeyDelivery::setHandler(HotkeyHandler handler) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->handler = std::move(handler);
}

void HotkeyDelivery::deliver(int id) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(
        application,
        [shared = shared_, id] {
            // Looked up at delivery, and called without the lock so that the handler may call
            // setHandler() itself.
            HotkeyHandler handler;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                handler = shared->handler;
            }
            if (handler) handler(id);
        },
        Qt::QueuedConnection);
}

} // namespace platform::wayland
