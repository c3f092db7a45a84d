// The settings page's hotkey editors: a key sequence editor and an "off" button for each system-wide hotkey
// (the window's in a group of their own, the file hotkeys in their rows), the problem of each key beside it, and
// the file rows' labels showing the keys in force.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class HotkeyBindings;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QWidget;

class HotkeySettings : public QObject {
    Q_OBJECT
public:
    // The editors go onto settingsPage: the file rows are found by their names there.
    HotkeySettings(HotkeyBindings& bindings, QWidget& settingsPage);

    // The editor of an action (tests, and the page's own use).
    QKeySequenceEdit* editor(int id) const;
    QPushButton* offButton(int id) const;
    // Where the action's problem is said: its file row's label, or the line under the window's hotkeys.
    QLabel* problemLabel(int id) const;

private:
    struct Row {
        int id = 0;
        QKeySequenceEdit* editor = nullptr;
        QPushButton* off = nullptr;
        QLabel* problem = nullptr;   // a file row's; the window's hotkeys share windowProblems_
        QLabel* fileLabel = nullptr; // the file rows' "KEY 执行该文件指令"
        bool settingKey = false;     // the editor is being set from the bindings
    };
    Row* rowOf(int id);
    const Row* rowOf(int id) const;
    Row makeRow(int id, QWidget& parent);
    void take(Row& row);
    void show();

    HotkeyBindings& bindings_;
    std::vector<Row> rows_;
    QLabel* windowProblems_ = nullptr;
};
