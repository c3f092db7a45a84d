// The settings page's desktop-integration options: start at logon, the ".rvx" association, the script run
// at every start and the saved window geometry.
#pragma once

#include <QObject>
#include <QString>

namespace platform {
class Platform;
}
namespace Ui {
class MainWindow;
}
class QWidget;
class SettingWriter;

class SettingsPage : public QObject {
    Q_OBJECT
public:
    // The options' widgets are the form's; boxes open over window, whose geometry the page saves.
    SettingsPage(platform::Platform& desktop, Ui::MainWindow& form, SettingWriter& settings, QWidget& window);

    // The check boxes as the settings file has them (checking them here does not run their click handlers).
    void restoreIntegrationOptions(const QString& settingsText);
    // The script to run at every start, as the settings file has it; the box is checked when it is on.
    // Returns the file's path when it is on, else an empty text.
    QString restoreExecuteAtOnce(const QString& settingsText);

    void on_cBox_AutoRun_clicked();
    void on_cBox_RbFileRun_clicked();
    void on_cBox_ExecuteAtOnce_clicked();
    void on_pBtn_ExecuteAtOnce_clicked();
    void on_pBtn_FixedSoftPosition_clicked();

private:
    platform::Platform& desktop_;
    Ui::MainWindow& form_;
    SettingWriter& settings_;
    QWidget& window_;
};
