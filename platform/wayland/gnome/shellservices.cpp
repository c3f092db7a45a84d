/*
 * Turns requests for windows, the pointer, lock keys and hotkeys into blocking D-Bus calls on the
 * object the shell extension exports. Before a query or a new grab, reachable() checks that the
 * bus name has an owner and that this owner speaks the right version; window requests then fetch a
 * fresh list and search it locally. The wanted hotkeys stay in hotkeys_, so they outlive the
 * extension and are grabbed again when its name reappears. mutex_ guards the hotkeys, the handler
 * and the checked owner, and is released before callShell() and before the handler runs.
 */
#include "shellservices.h"

#include "platform/wayland/gnome/sessionbus.h"
#include "platform/x11/keysyms.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QThread>
#include <chrono>
#include <thread>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland::gnome {

const char* const kShellExtensionUuid = RVX_GNOME_EXTENSION_UUID;
const int kShellExtensionVersion = RVX_GNOME_EXTENSION_VERSION;

namespace {

const QString kShellName = QStringLiteral("org.rendavoxil.Shell");
const QString kShellPath = QStringLiteral("/org/rendavoxil/Shell");
const QString kShellInterface = QStringLiteral("org.rendavoxil.Shell");

// The accelerator text GNOME Shell parses for the modifiers + the key of a virtual-key code; empty when no key
// has it.
QString acceleratorFor(int virtualKey, unsigned int modifiers) {
    const unsigned long keySym = x11::KeySymForVirtualKey(virtualKey);
    char name[64] = {};
    // A code without a keysym and a keysym that xkbcommon cannot name both end as the empty text,
    // which grab() and registerHotkey() take to mean that no key fits.
    if (!keySym || xkb_keysym_get_name(static_cast<xkb_keysym_t>(keySym), name, sizeof name) <= 0) return QString();
    // Modifiers go first and the key's XKB name last: Ctrl and Shift with the keysym named F5 give
    // "<Control><Shift>F5".
    QString accelerator;
    if (modifiers & kHotkeyCtrl) accelerator += QStringLiteral("<Control>");
    if (modifiers & kHotkeyAlt) accelerator += QStringLiteral("<Alt>");
    if (modifiers & kHotkeyShift) accelerator += QStringLiteral("<Shift>");
    if (modifiers & kHotkeyMeta) accelerator += QStringLiteral("<Super>");
    return accelerator + QString::fromLatin1(name);
}

} // namespace

// Hears the extension on the GUI thread: its accelerators, and its coming back after the shell restarted it.
class AcceleratorListener : public QObject {
    Q_OBJECT
public:
    // The watcher reports registrations only. The extension leaving the bus triggers nothing here;
    // reachable() notices it at the next request, when the name has no owner.
    AcceleratorListener(ShellServices& services, QDBusConnection connection)
        : services_(services),
          watcher_(new QDBusServiceWatcher(kShellName, connection, QDBusServiceWatcher::WatchForRegistration, this)) {
        connection.connect(kShellName, kShellPath, kShellInterface, QStringLiteral("Accelerator"), this,
                           SLOT(activated(uint)));
        // With the listener as context object, the lambda runs on the listener's thread, also
        // after listen() has moved it.
        connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, [this] { services_.extensionAppeared(); });
    }

public slots:
    void activated(uint action) { services_.acceleratorActivated(action); }

private:
    ShellServices& services_;
    QDBusServiceWatcher* watcher_; // a child, so that it moves with the listener
};

ShellServices::ShellServices(SessionBus& bus, std::string desktop) : bus_(bus), desktop_(std::move(desktop)) {}

// Defaulted here and not in the header, because destroying listener_ needs the complete
// AcceleratorListener.
ShellServices::~ShellServices() = default;

QDBusMessage ShellServices::callShell(const QString& method, const QVariantList& arguments) {
    return bus_.call(kShellName, kShellPath, kShellInterface, method, arguments);
}

Result ShellServices::reachable(Service service) {
    const auto no = [&](const std::string& why) {
        return Result::unavailable(UnavailableText(service, desktop_, why));
    };
    if (!bus_.connected()) return no("连不上 D-Bus 会话总线(DBUS_SESSION_BUS_ADDRESS)");
    QDBusConnectionInterface* names = bus_.connection().interface();
    const QString owner = names ? names->serviceOwner(kShellName).value() : QString();
    const std::string enable = std::string("：运行 rendavoxil --gnome-extension 安装并启用它，然后重新登录");
    if (owner.isEmpty())
        return no(std::string("本程序的 GNOME Shell 扩展(") + kShellExtensionUuid + ")没有运行" + enable);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The owner is a unique connection name such as :1.57. While it stays the same, the
        // version is not read again, which saves a round trip on each request.
        if (owner == checkedOwner_) return Result::success();
    }
    // A property that cannot be read is an invalid QVariant, which toInt() turns into version 0.
    const int version = bus_.property(kShellName, kShellPath, kShellInterface, "Version").toInt();
    if (version != kShellExtensionVersion)
        return no(std::string("运行中的 GNOME Shell 扩展是第 ") + std::to_string(version) + " 版，本程序需要第 " +
                  std::to_string(kShellExtensionVersion) + " 版" + enable);
    // The lock is taken anew because it must not be held across the blocking property read. Two
    // threads may check the same owner at once; both then store the same value.
    std::lock_guard<std::mutex> lock(mutex_);
    checkedOwner_ = owner;
    return Result::success();
}

Result ShellServices::windows(Service service, std::vector<ShellWindow>& list) {
    const Result reached = reachable(service);
    if (!reached.ok()) return reached;
    // The list travels as one JSON string in the first argument.
    const QDBusMessage reply = callShell("ListWindows");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !ParseShellWindows(reply.arguments().first().toString().toUtf8(), list))
        return Result::failure(ErrorText(reply).toStdString());
    return Result::success();
}

Result ShellServices::findWindow(const std::string& classOrTitle, WindowId& found) {
    found = 0;
    std::vector<ShellWindow> list;
    const Result listed = windows(Service::Windows, list);
    if (!listed.ok()) return listed;
    // No match is still a success, with found at 0; an error result means only that the list could
    // not be had.
    found = FindShellWindow(list, classOrTitle);
    return Result::success();
}

Result ShellServices::showWindow(WindowId window) {
    const Result reached = reachable(Service::Windows);
    if (!reached.ok()) return reached;
    // The cast fixes the D-Bus type of the argument as an unsigned 64-bit integer, whatever type
    // WindowId is.
    const QDBusMessage reply = callShell("Activate", {static_cast<qulonglong>(window)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().first().toBool())
        return Result::failure();
    // The shell gives the focus on its next frame: wait for it a little, so that the next statement's input
    // reaches the window.
    for (int waited = 0; waited < 1000; waited += 20) {
        // Each round needs a new list, since focused is only a snapshot. Steps of 20 below 1000
        // make at most 50 rounds; the time spent in the calls is not counted, so the wait can
        // exceed a second.
        std::vector<ShellWindow> list;
        if (!windows(Service::Windows, list).ok()) break;
        const ShellWindow* shown = ShellWindowById(list, window);
        if (!shown || shown->focused) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The shell has already accepted the activation, so a focus that never showed, a window that
    // vanished or a failed listing does not change the result.
    return Result::success();
}

Result ShellServices::clientOrigin(WindowId window, int& x, int& y) {
    x = y = 0;
    std::vector<ShellWindow> list;
    const Result listed = windows(Service::Windows, list);
    if (!listed.ok()) return listed;
    const ShellWindow* found = ShellWindowById(list, window);
    if (!found) return Result::failure();
    x = found->client.x;
    y = found->client.y;
    return Result::success();
}

Result ShellServices::windowAt(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    std::vector<ShellWindow> list;
    const Result listed = windows(Service::Windows, list);
    if (!listed.ok()) return listed;
    // The pointer leads into the local list, so the fields are copied out before the list goes.
    const ShellWindow* found = ShellWindowAt(list, x, y);
    if (!found) return Result::failure();
    out.id = found->id;
    out.windowClass = found->windowClass;
    out.title = found->title;
    out.clientX = found->client.x;
    out.clientY = found->client.y;
    return Result::success();
}

Result ShellServices::pointerPosition(int& x, int& y) {
    x = y = 0;
    const Result reached = reachable(Service::Pointer);
    if (!reached.ok()) return reached;
    const QDBusMessage reply = callShell("GetPointer");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return Result::failure();
    x = reply.arguments().at(0).toInt();
    y = reply.arguments().at(1).toInt();
    return Result::success();
}

int ShellServices::numLock() {
    // A missing extension, an error reply and an empty reply all become -1, so that callers can
    // tell unknown from off.
    if (!reachable(Service::Input).ok()) return -1;
    const QDBusMessage reply = callShell("GetLocks");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    return reply.arguments().first().toBool() ? 1 : 0;
}

void ShellServices::listen() {
    // The caller holds mutex_, which keeps two registrations from creating two listeners.
    if (listener_) return;
    // A QObject belongs to the thread that creates it and can only be pushed away from that
    // thread, so the move to the GUI thread has to follow right here.
    listener_ = std::make_unique<AcceleratorListener>(*this, bus_.connection());
    // Its signals come on the GUI thread, where hotkeys are delivered.
    if (QCoreApplication::instance() && listener_->thread() != QCoreApplication::instance()->thread())
        listener_->moveToThread(QCoreApplication::instance()->thread());
}

unsigned int ShellServices::grab(int virtualKey, unsigned int modifiers) {
    // Leaves hotkeys_ alone, so it runs without the lock; the caller stores the returned action,
    // where 0 means not grabbed.
    const QString accelerator = acceleratorFor(virtualKey, modifiers);
    if (accelerator.isEmpty()) return 0;
    const QDBusMessage reply = callShell("GrabAccelerator", {accelerator});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().toUInt();
}

Result ShellServices::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    unsigned int previous = 0;
    {
        // Moving id 3, which holds action 41, to another key saves 41 in previous and stores the
        // new key with action 0. Further down, 41 is ungrabbed and the action of the new grab
        // takes the place of the 0.
        std::lock_guard<std::mutex> lock(mutex_);
        listen();
        const auto found = hotkeys_.find(id);
        if (found != hotkeys_.end()) previous = found->second.action;
        hotkeys_[id] = Hotkey{virtualKey, modifiers, 0};
    }
    // Kept when the extension is missing: it is grabbed once the extension comes.
    const Result reached = reachable(Service::Hotkeys);
    if (!reached.ok()) return reached;
    if (previous) callShell("UngrabAccelerator", {previous});                      // the id moves to its new key
    if (acceleratorFor(virtualKey, modifiers).isEmpty()) return Result::failure(); // no key has the code
    const unsigned int action = grab(virtualKey, modifiers);
    // The entry stays in hotkeys_ with action 0, so extensionAppeared() tries this key again.
    if (!action) return Result::failure(kHotkeyTakenReason); // GNOME or another program holds it
    std::lock_guard<std::mutex> lock(mutex_);
    hotkeys_[id].action = action;
    return Result::success();
}

Result ShellServices::unregisterHotkey(int id) {
    unsigned int action = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = hotkeys_.find(id);
        if (found == hotkeys_.end()) return Result::success();
        action = found->second.action;
        // Erased before the ungrab, so that a press arriving in between finds no id and is
        // dropped.
        hotkeys_.erase(found);
    }
    if (action) callShell("UngrabAccelerator", {action});
    return Result::success();
}

void ShellServices::setHotkeyHandler(HotkeyHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void ShellServices::acceleratorActivated(unsigned int action) {
    // The handler is copied under the lock and called after it is released: it may register or
    // unregister hotkeys itself, which would deadlock on the non-recursive mutex_ otherwise. If no
    // hotkey has the action, the copy stays empty and nothing is called.
    HotkeyHandler handler;
    int id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [hotkeyId, hotkey] : hotkeys_)
            if (hotkey.action == action) {
                id = hotkeyId;
                handler = handler_;
            }
    }
    if (handler) handler(id);
}

void ShellServices::extensionAppeared() {
    std::map<int, Hotkey> wanted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Forces a new version check even if the name came back on the same connection.
        checkedOwner_.clear();
        // Working on a copy lets the blocking grabs run without the lock.
        wanted = hotkeys_;
    }
    if (!reachable(Service::Hotkeys).ok()) return;
    for (auto& [id, hotkey] : wanted) {
        const unsigned int action = grab(hotkey.virtualKey, hotkey.modifiers);
        std::lock_guard<std::mutex> lock(mutex_);
        const auto still = hotkeys_.find(id);
        // Going through find() and not [] keeps an id that was unregistered during the grab from
        // reappearing in the map. A failed grab stores 0, which also wipes the action left from
        // the extension's previous run.
        if (still != hotkeys_.end()) still->second.action = action;
    }
}

} // namespace platform::wayland::gnome

#include "shellservices.moc"
