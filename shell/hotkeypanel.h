// The window's system-wide hotkeys: their registration, what each press asks of the window, and the digit
// hotkeys' rows on the settings page (the file each runs, switched on or off, kept in the settings file).
#pragma once

#include "shell/hotkeybindings.h"
#include "shell/hotkeys.h"

#include <QObject>
#include <QString>
#include <array>

namespace platform {
class Platform;
class Result;
} // namespace platform
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class SettingWriter;

class HotkeyPanel : public QObject {
    Q_OBJECT
public:
    // The digit rows are found on settingsPage by their names; boxes open over window.
    HotkeyPanel(platform::Platform& desktop, QWidget& settingsPage, SettingWriter& settings, QWidget* window);
    ~HotkeyPanel() override;

    // The keys the user chose, as the settings text has them (before anything is registered).
    void loadKeys(const QString& settingsText) { bindings_.load(settingsText); }
    HotkeyBindings& bindings() { return bindings_; }

    // The window's five hotkeys (by default Ctrl+M, Ctrl+Q, Ctrl+E, Ctrl+W and Ctrl+K); not available when the
    // desktop has no such hotkeys, with the reason.
    platform::Result registerWindowHotkeys();
    // A file run has only its stop key (by default Ctrl+T).
    void registerFileRunStop();
    // The digit hotkeys as the settings file has them: switched on (and registered) and their files.
    void restoreDigitHotkeys(const QString& settingsText);

signals:
    void runEditorScript();                                       // Ctrl+E
    void runClipboard();                                          // Ctrl+W
    void stopRun();                                               // Ctrl+Q
    void stopFileRun();                                           // Ctrl+T
    void showWindow();                                            // Ctrl+K
    void pointerPosition(const QString& text);                    // Ctrl+M: "x,y" of the pointer when it was pressed
    void inspectorKey(int id);                                    // the inspector's copy keys (shell/hotkeyids.h)
    void runScriptFile(const QString& path, const QString& text); // a digit hotkey's file
    void status(const QString& html);                             // what the status line should say

private:
    void onHotkey(int id);
    void runDigitHotkeyFile(int index);
    void switchDigitHotkey(int index);
    void chooseDigitHotkeyFile(int index);

    // The digit hotkeys' rows of the settings page, by index: 0 ... 8 for Ctrl+1 ... Ctrl+9, 9 for Ctrl+0.
    struct DigitRow {
        QPushButton* choose = nullptr; // chooses the file
        QLineEdit* path = nullptr;     // the file Ctrl+digit runs
        QCheckBox* enabled = nullptr;  // the hotkey is on
    };
    platform::Platform& desktop_;
    SettingWriter& settings_;
    QWidget* window_;
    std::array<DigitRow, 10> digitRows_;
    bool fileRunStop_ = false;
    HotkeyBindings bindings_;
    HotkeyRelease hotkeyRelease_{desktop_}; // last member: releases the hotkeys when the panel goes
};
