#include "kwinhotkeys.h"

#include "platform/wayland/kde/kwinscripts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QKeySequence>

namespace platform::wayland::kde {

namespace {

// The global shortcuts of KWin's scripts belong to KWin's own component.
const char kShortcutComponent[] = "kwin";
const char kShortcutComponentName[] = "KWin";

std::string scriptName(const std::string& sequence) {
    std::string name = sequence;
    for (char& c : name)
        if (c == '+') c = '_';
    return "rendavoxil-hotkey-" + name;
}

QString busName(const std::string& sequence) {
    std::string name = sequence;
    for (char& c : name)
        if (c == '+') c = '_';
    return QString::fromStdString("org.rendavoxil.Hotkey." + name);
}

// The shortcut's name in KWin: the same for every copy of the program, so that the keys KWin keeps for it are the
// program's whatever copy ran last.
QString actionName(const std::string& sequence) {
    return QString::fromStdString("rendavoxil " + sequence);
}

// The keys KWin's shortcut registry gives the program's shortcut now; empty when none (another holds them).
QList<int> keysOf(const std::string& sequence) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
                                       QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
    message.setArguments({QStringList{QString::fromLatin1(kShortcutComponent), actionName(sequence),
                                      QString::fromLatin1(kShortcutComponentName), actionName(sequence)}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qdbus_cast<QList<int>>(reply.arguments().first());
}

} // namespace

std::string HotkeySequence(int virtualKey, unsigned int modifiers) {
    std::string key;
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        key = std::string(1, static_cast<char>(virtualKey));
    else if (virtualKey >= 0x70 && virtualKey <= 0x87)
        key = "F" + std::to_string(virtualKey - 0x70 + 1);
    if (key.empty() || !(modifiers & (kHotkeyCtrl | kHotkeyAlt | kHotkeyShift | kHotkeyMeta))) return std::string();
    // Qt's portable key text, which KWin's shortcuts read.
    std::string sequence;
    if (modifiers & kHotkeyMeta) sequence += "Meta+";
    if (modifiers & kHotkeyCtrl) sequence += "Ctrl+";
    if (modifiers & kHotkeyAlt) sequence += "Alt+";
    if (modifiers & kHotkeyShift) sequence += "Shift+";
    return sequence + key;
}

KWinHotkeys::KWinHotkeys(KWinScripts& scripts, const std::string& desktop) : scripts_(scripts), desktop_(desktop) {
    scripts_.setPressedHandler([this](const std::string& text) { pressed(text); });
}

KWinHotkeys::~KWinHotkeys() {
    scripts_.setPressedHandler(nullptr);
    std::map<int, std::string> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held = held_;
    }
    for (const auto& [id, sequence] : held)
        unregisterHotkey(id);
}

Result KWinHotkeys::registerHotkey(int id, int virtualKey, unsigned int modifiers) {
    const std::string sequence = HotkeySequence(virtualKey, modifiers);
    if (id < 0 || sequence.empty()) return Result::failure();
    unregisterHotkey(id); // a hotkey registered again moves to its new key
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return Result::unavailable(
            UnavailableText(Service::Hotkeys, desktop_, "连不上会话总线(DBUS_SESSION_BUS_ADDRESS)"));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [other, held] : held_)
            if (held == sequence) return Result::failure(kHotkeyTakenReason); // held here for another hotkey
    }
    // Another copy of the program that holds the key keeps it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = bus->registerService(
        busName(sequence), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid() || claimed.value() != QDBusConnectionInterface::ServiceRegistered)
        return Result::failure(kHotkeyTakenReason);
    const std::string body = "registerShortcut(" + KWinScripts::JsString(actionName(sequence).toStdString()) + ", " +
                             KWinScripts::JsString(actionName(sequence).toStdString()) + ", " +
                             KWinScripts::JsString(sequence) +
                             ", function () { whileProgramRuns(function () { pressed(" +
                             KWinScripts::JsString(std::to_string(id)) + "); }); });\nanswer(\"registered\");";
    std::string answer;
    Result loaded = scripts_.load(Service::Hotkeys, scriptName(sequence), body, answer);
    if (loaded.ok() && answer != "registered") loaded = Result::failure("KWin 脚本出错：" + answer);
    // KWin gives no key to a shortcut whose key another program's shortcut holds.
    const int key = QKeySequence(QString::fromStdString(sequence))[0];
    if (loaded.ok() && !keysOf(sequence).contains(key)) loaded = Result::failure(kHotkeyTakenReason);
    if (!loaded.ok()) {
        scripts_.unload(scriptName(sequence));
        bus->unregisterService(busName(sequence));
        return loaded;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    held_[id] = sequence;
    return Result::success();
}

Result KWinHotkeys::unregisterHotkey(int id) {
    std::string sequence;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = held_.find(id);
        if (it == held_.end()) return Result::success();
        sequence = it->second;
        held_.erase(it);
    }
    // Unloaded, the script takes its shortcut away and KWin lets the key go.
    scripts_.unload(scriptName(sequence));
    if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface())
        bus->unregisterService(busName(sequence));
    return Result::success();
}

void KWinHotkeys::setHotkeyHandler(HotkeyHandler handler) {
    delivery_.setHandler(std::move(handler));
}

void KWinHotkeys::pressed(const std::string& text) {
    int id = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [held, sequence] : held_)
            if (std::to_string(held) == text) id = held;
    }
    if (id >= 0) delivery_.deliver(id);
}

} // namespace platform::wayland::kde
