// The system-wide hotkeys a user may choose: each action's id, settings key, default key and name, the key in
// force by the settings file, and a key sequence as the desktop takes it (a Windows virtual-key code and
// modifiers).
#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

struct HotkeyAction {
    int id;                 // HotkeyId
    const char* settingKey; // "HotkeyRun"; the value is Qt's portable key text ("Ctrl+Alt+R"), empty for off
    const char* defaultKey; // in the same text
    const char* name;       // what it does, as the settings page names it
};

// The window's five hotkeys, the ten that run files, the stop of a file run, in the order the settings page
// lists them.
const std::vector<HotkeyAction>& HotkeyActions();
// nullptr for an id that the user does not choose (the inspector's).
const HotkeyAction* HotkeyActionOf(int id);

// The key the settings text gives the action: its value (empty: off), or the default when the key is absent.
// A value that names no key counts as off.
QKeySequence HotkeyInForce(const QString& settingsText, const HotkeyAction& action);

// The key sequence as the desktop takes it; false, with the reason in why, for one it cannot take: more than
// one key, a key the desktop has no code for, or a key that types (a letter, a digit, punctuation) without Ctrl,
// Alt or the Windows key. Shifted punctuation counts as its key (Ctrl+! as Ctrl+Shift+1).
bool DesktopHotkeyOf(const QKeySequence& keys, int& virtualKey, unsigned int& modifiers, QString* why = nullptr);

// The key as the window shows it ("Ctrl+Alt+R"); "无" for none.
QString HotkeyText(const QKeySequence& keys);
