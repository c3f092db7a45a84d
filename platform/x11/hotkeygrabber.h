// System-wide hotkeys (modifiers + key) on X11: passive key grabs on the root window through Qt's own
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

    // Grabs the modifiers (HotkeyModifier flags) + the key carrying keySym, also while NumLock or CapsLock is on.
    // Taken when another program holds the combination. Call on the GUI thread, with the application object alive.
    Result grab(int id, unsigned long keySym, unsigned int modifiers);
    void release(int id);
    void releaseAll();
    void setHandler(std::function<void(int)> handler) { *handler_ = std::move(handler); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    bool ensureInstalled();

    // Shared with queued deliveries, which find it gone when the grabber was destroyed meanwhile.
    std::shared_ptr<std::function<void(int)>> handler_ = std::make_shared<std::function<void(int)>>();
    struct Grab {
        unsigned int code;
        unsigned int mask; // the X modifier mask
    };
    std::map<int, Grab> grabs_; // id to what it grabbed
    unsigned int maskOf(unsigned int modifiers) const;
    void ungrab(const Grab& grab);
    unsigned int numLockMask_ = 0;
    unsigned int altMask_ = 0;
    unsigned int superMask_ = 0;
    bool installed_ = false;
};

} // namespace platform::x11
