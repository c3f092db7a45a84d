#include "hotkeybindings.h"

#include "platform/platform.h"
#include "shell/hotkeychoice.h"
#include "shell/settingwriter.h"

HotkeyBindings::HotkeyBindings(platform::Platform& desktop, SettingWriter* settings)
    : desktop_(desktop), settings_(settings) {
    load(QString());
}

void HotkeyBindings::load(const QString& settingsText) {
    for (const HotkeyAction& action : HotkeyActions())
        keys_[action.id] = HotkeyInForce(settingsText, action);
}

platform::Result HotkeyBindings::bind(int id) {
    bound_[id] = true;
    problems_.remove(id);
    const QKeySequence keys = keys_.value(id);
    int virtualKey = 0;
    unsigned int modifiers = 0;
    QString why;
    platform::Result result = platform::Result::success();
    if (keys.isEmpty()) {
        desktop_.hotkeys().unregisterHotkey(id); // off: a key it had before goes to whoever wants it
    } else if (!DesktopHotkeyOf(keys, virtualKey, modifiers, &why)) {
        desktop_.hotkeys().unregisterHotkey(id);
        problems_[id] = why;
        result = platform::Result::failure(why.toStdString());
    } else {
        result = desktop_.hotkeys().registerHotkey(id, virtualKey, modifiers);
        if (!result.ok())
            problems_[id] =
                result.reason().empty() ? QStringLiteral("无法注册") : QString::fromStdString(result.reason());
    }
    emit changed();
    return result;
}

void HotkeyBindings::unbind(int id) {
    bound_.remove(id);
    problems_.remove(id);
    desktop_.hotkeys().unregisterHotkey(id);
    emit changed();
}

bool HotkeyBindings::change(int id, const QKeySequence& keys) {
    if (!keys.isEmpty())
        for (auto other = keys_.constBegin(); other != keys_.constEnd(); ++other)
            if (other.key() != id && other.value() == keys) {
                const HotkeyAction* holder = HotkeyActionOf(other.key());
                problems_[id] = QStringLiteral("%1 已用于“%2”")
                                    .arg(HotkeyText(keys), holder ? QString::fromUtf8(holder->name) : QString());
                emit changed();
                return false;
            }
    keys_[id] = keys;
    if (const HotkeyAction* action = HotkeyActionOf(id); action && settings_)
        settings_->store(QString::fromLatin1(action->settingKey), keys.toString(QKeySequence::PortableText));
    if (bound_.contains(id))
        bind(id);
    else {
        problems_.remove(id);
        emit changed();
    }
    return true;
}

QString HotkeyBindings::takenSummary() const {
    QStringList taken;
    for (auto problem = problems_.constBegin(); problem != problems_.constEnd(); ++problem) {
        if (problem.value() != QString::fromUtf8(platform::kHotkeyTakenReason)) continue;
        const HotkeyAction* action = HotkeyActionOf(problem.key());
        taken << QStringLiteral("%1(%2)").arg(HotkeyText(keys_.value(problem.key())),
                                              action ? QString::fromUtf8(action->name) : QString());
    }
    if (taken.isEmpty()) return QString();
    return QStringLiteral("全局快捷键 ") + taken.join(QStringLiteral("、")) +
           QStringLiteral(" 已被其他程序占用，按下时不会执行：可在“软件设置”中改用别的组合键。");
}
