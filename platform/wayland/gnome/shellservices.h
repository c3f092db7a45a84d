// What GNOME Shell keeps to itself, through the program's shell extension on the session bus: windows found,
// raised and their client areas, the pointer position and lock keys, and the system-wide hotkeys. Without the
// extension (or with an older one) each service says how to switch it on.
#pragma once

#include "platform/platform.h"
#include "platform/wayland/gnome/shellwindows.h"

#include <QDBusMessage>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::wayland::gnome {

class SessionBus;
class AcceleratorListener;

// The extension's bus name, object and interface, and the version this program speaks.
extern const char* const kShellExtensionUuid;
extern const int kShellExtensionVersion;

class ShellServices final : public Windows, public Pointer, public Hotkeys {
public:
    ShellServices(SessionBus& bus, std::string desktop);
    ~ShellServices() override;

    Result findWindow(const std::string& classOrTitle, WindowId& found) override;
    Result showWindow(WindowId window) override;
    Result clientOrigin(WindowId window, int& x, int& y) override;
    Result windowAt(int x, int y, WindowInfo& out) override;
    Result pointerPosition(int& x, int& y) override;
    Result registerHotkey(int id, int virtualKey, unsigned int modifiers) override;
    using Hotkeys::registerHotkey;
    Result unregisterHotkey(int id) override;
    void setHotkeyHandler(HotkeyHandler handler) override;

    // 1 when NumLock is on, 0 when off, -1 when the extension cannot tell.
    int numLock();

    // Called on the GUI thread: the extension holds the accelerator for this action.
    void acceleratorActivated(unsigned int action);
    // The extension came (back) on the bus: the hotkeys are grabbed again.
    void extensionAppeared();

private:
    // The extension answers with the version this program needs; otherwise the reason, for service.
    Result reachable(Service service);
    Result windows(Service service, std::vector<ShellWindow>& list);
    QDBusMessage callShell(const QString& method, const QVariantList& arguments = {});
    unsigned int grab(int virtualKey, unsigned int modifiers);
    void listen(); // on the GUI thread, once

    struct Hotkey {
        int virtualKey = 0;
        unsigned int modifiers = 0;
        unsigned int action = 0; // the extension's, 0 while not grabbed
    };

    SessionBus& bus_;
    std::string desktop_;
    std::mutex mutex_;
    QString checkedOwner_;          // the extension's connection whose version was found right
    std::map<int, Hotkey> hotkeys_; // by the caller's id
    HotkeyHandler handler_;
    std::unique_ptr<AcceleratorListener> listener_;
};

} // namespace platform::wayland::gnome
