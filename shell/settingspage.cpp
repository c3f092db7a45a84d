#include "settingspage.h"

#include "platform/platform.h"
#include "runtime/filenames.h"
#include "runtime/startupvalues.h"
#include "shell/displaytexts.h"
#include "shell/scriptlibrary.h"
#include "shell/settingsfile.h"
#include "shell/settingwriter.h"

#include <QCheckBox>
#include <QMessageBox>
#include <ui_mainwindow.h>

namespace {

QString yesNo(bool on) {
    return on ? QStringLiteral("y") : QStringLiteral("n");
}

// Whether the desktop took the option. One that it cannot set (a program path that its entries cannot hold, a
// desktop without the service) is said, with the desktop's reason, and the option goes off again; a desktop that
// could not write it is not reported, as the registry's refusals are not.
bool takenByDesktop(QWidget* window, QCheckBox* box, const platform::Result& result, const QString& option) {
    if (result != platform::Status::NotAvailable) return true;
    box->setChecked(false);
    QMessageBox::information(window, QStringLiteral("注意："),
                             QStringLiteral("无法设置%1：%2。\n%3")
                                 .arg(option, QString::fromStdString(result.reason()), startupValues().programPath));
    return false;
}

} // namespace

SettingsPage::SettingsPage(platform::Platform& desktop, Ui::MainWindow& form, SettingWriter& settings, QWidget& window)
    : desktop_(desktop), form_(form), settings_(settings), window_(window) {
    connect(form_.cBox_AutoRun, &QCheckBox::clicked, this, &SettingsPage::on_cBox_AutoRun_clicked);
    connect(form_.cBox_RbFileRun, &QCheckBox::clicked, this, &SettingsPage::on_cBox_RbFileRun_clicked);
    connect(form_.cBox_ExecuteAtOnce, &QCheckBox::clicked, this, &SettingsPage::on_cBox_ExecuteAtOnce_clicked);
    connect(form_.pBtn_ExecuteAtOnce, &QPushButton::clicked, this, &SettingsPage::on_pBtn_ExecuteAtOnce_clicked);
    connect(form_.pBtn_FixedSoftPosition, &QPushButton::clicked, this,
            &SettingsPage::on_pBtn_FixedSoftPosition_clicked);
}

void SettingsPage::restoreIntegrationOptions(const QString& settingsText) {
    if (readSetting(settingsText, QStringLiteral("autoRun")) == QLatin1String("y"))
        form_.cBox_AutoRun->setChecked(true);
    if (readSetting(settingsText, QStringLiteral("rvxFileRun")) == QLatin1String("y"))
        form_.cBox_RbFileRun->setChecked(true);
}

QString SettingsPage::restoreExecuteAtOnce(const QString& settingsText) {
    const QString path = readSetting(settingsText, QStringLiteral("ExcAtOncePath"));
    if (!path.isEmpty()) form_.lEdt_ExecuteAtOnce->setText(ClippedText(path, kMaxShownPathChars));
    if (!readSetting(settingsText, QStringLiteral("executeAtOnce")).startsWith(QLatin1Char('y'))) return QString();
    form_.cBox_ExecuteAtOnce->setChecked(true);
    return path;
}

void SettingsPage::on_cBox_AutoRun_clicked() {
    bool on = form_.cBox_AutoRun->isChecked();
    // Not being able to write the entry is not reported; the box follows the settings file.
    const platform::Result result =
        desktop_.integration().setAutostart(on, PlatformFileName(startupValues().programPath));
    on = on && takenByDesktop(&window_, form_.cBox_AutoRun, result, QStringLiteral("开机启动"));
    settings_.store(QStringLiteral("autoRun"), yesNo(on));
}

void SettingsPage::on_cBox_RbFileRun_clicked() {
    bool on = form_.cBox_RbFileRun->isChecked();
    const platform::Result result =
        desktop_.integration().setFileAssociation(on, PlatformFileName(startupValues().programPath));
    on = on && takenByDesktop(&window_, form_.cBox_RbFileRun, result, QStringLiteral(".rvx 文件关联"));
    settings_.store(QStringLiteral("rvxFileRun"), yesNo(on));
}

void SettingsPage::on_cBox_ExecuteAtOnce_clicked() {
    settings_.store(QStringLiteral("executeAtOnce"), yesNo(form_.cBox_ExecuteAtOnce->isChecked()));
}

void SettingsPage::on_pBtn_ExecuteAtOnce_clicked() {
    const QString path = ChooseScriptFile();
    if (path.isEmpty()) return; // cancelled
    form_.lEdt_ExecuteAtOnce->setText(path);
    settings_.store(QStringLiteral("ExcAtOncePath"), path);
}

void SettingsPage::on_pBtn_FixedSoftPosition_clicked() {
    // The size of the client area and the position of the frame: what resize() and move() take at start.
    settings_.store(QStringLiteral("SoftHeight"), QString::number(window_.height()));
    settings_.store(QStringLiteral("SoftWidth"), QString::number(window_.width()));
    settings_.store(QStringLiteral("SoftPositionX"), QString::number(window_.pos().x()));
    settings_.store(QStringLiteral("SoftPositionY"), QString::number(window_.pos().y()));
    QMessageBox::about(&window_, QStringLiteral("Message:"), QStringLiteral("软件窗口大小和位置数据已保存!"));
}
