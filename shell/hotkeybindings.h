// The system-wide hotkeys as the user chose them: the key each action has (from the settings file, changed on
// the settings page and written back at once), registered with the desktop while the action is on, and what
// went wrong with each (another program holds the key, the keyboard has no such key).
#pragma once

#include "platform/result.h"

#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>

namespace platform {
class Platform;
}
class SettingWriter;

class HotkeyBindings : public QObject {
    Q_OBJECT
public:
    // settings: where changes are written; nullptr in a file run, which changes none.
    HotkeyBindings(platform::Platform& desktop, SettingWriter* settings);

    // Every action's key as the settings text gives it; nothing is registered here.
    void load(const QString& settingsText);
    QKeySequence key(int id) const { return keys_.value(id); }

    // Registers the action's key from now on (nothing for an action that is off); the desktop's answer, which
    // problem() keeps when it is not Ok.
    platform::Result bind(int id);
    void unbind(int id);
    bool bound(int id) const { return bound_.contains(id); }

    // Gives the action another key (empty: off), written to the settings file and registered at once when the
    // action is on. A key that another action has is refused (false, problem says which); a key the desktop
    // refuses is kept and its problem said.
    bool change(int id, const QKeySequence& keys);

    // Why the action's key does not work, empty when it does (or the action is off).
    QString problem(int id) const { return problems_.value(id); }
    // "KEY(ACTION)已被其他程序占用, ..." for the actions on whose key another program sits; empty when none.
    QString takenSummary() const;

signals:
    // A key or a problem changed.
    void changed();

private:
    platform::Platform& desktop_;
    SettingWriter* settings_;
    QMap<int, QKeySequence> keys_;
    QMap<int, bool> bound_; // the actions that are on, registered or meant to be
    QMap<int, QString> problems_;
};
