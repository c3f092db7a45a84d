// Changes of the settings file made from the window, one line at a time: a change that could not be written
// is said in the status line, and in a box when the status line is not in view.
#pragma once

#include <QString>
#include <functional>

class QWidget;
class StatusLine;

class SettingWriter {
public:
    // statusInView tells whether the user can see the status line now (it stands on the editor's page).
    SettingWriter(StatusLine& status, QWidget* boxParent, std::function<bool()> statusInView);

    // Writes one line of the settings file; false (and said) when it could not be written.
    bool store(const QString& key, const QString& value);

private:
    StatusLine& status_;
    QWidget* boxParent_;
    std::function<bool()> statusInView_;
};
