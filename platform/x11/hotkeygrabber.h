// System-wide hotkeys (Ctrl + key) on X11: passive key grabs on the root window through Qt's own
// connection, delivered by a native event filter on the GUI thread.
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <map>
#include <memory>

namespace platform::x11 {

class HotkeyGrabber : public QAbstractNativeEventFilter {
public:
    enum class Result { Ok, NoDisplay, NoKey, Taken };

    HotkeyGrabber() = default;
    ~HotkeyGrabber() override;

    // Grabs Ctrl + the key carrying keySym, also while NumLock or CapsLock is on. Taken when another
    // program holds the combination. Call on the GUI thread, with the application object alive.
    Result grab(int id, unsigned long keySym);
    void release(int id);
    void releaseAll();
    void setHandler(std::function<void(int)> handler) { *handler_ = std::move(handler); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    bool ensureInstalled();

    // Shared with queued deliveries, which find it gone when the grabber was destroyed meanwhile.
    std::shared_ptr<std::function<void(int)>> handler_ = std::make_shared<std::function<void(int)>>();
    std::map<int, unsigned int> keyCodes_; // id to grabbed key code
    unsigned int numLockMask_ = 0;
    bool installed_ = false;
};

} // namespace platform::x11
