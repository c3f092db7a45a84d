// The settings page's desktop-integration options: start at logon, the ".rvx" association, the script
// run at every start, the saved window geometry and the files of the digit hotkeys.
#include "platform/platform.h"
#include "runtime/filenames.h"
#include "runtime/startupvalues.h"
#include "shell/hotkeys.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"

#include <QCheckBox>
#include <QFileDialog>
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

void MainWindow::storeSetting(const QString& key, const QString& value) {
    const QString path = startupValues().settingsFilePath;
    if (writeSetting(path, key, value) == 0) return;
    const QString notSaved = SettingsNotSavedText(path);
    showStatus(QStringLiteral("<span style=\" color:#ff0000;\">%1</span>").arg(notSaved.toHtmlEscaped()));
    // The status line stands on the editor's page only: on the settings page a box says it.
    if (ui_->tabWidget->currentIndex() != 0) QMessageBox::about(this, QStringLiteral("注意："), notSaved);
}

QString MainWindow::chooseScriptFile() {
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择文件"), scriptFolder(), QStringLiteral("*.rvx"));
}

void MainWindow::on_cBox_AutoRun_clicked() {
    bool on = ui_->cBox_AutoRun->isChecked();
    // Not being able to write the entry is not reported; the box follows the settings file.
    const platform::Result result =
        desktop_.integration().setAutostart(on, PlatformFileName(startupValues().programPath));
    on = on && takenByDesktop(this, ui_->cBox_AutoRun, result, QStringLiteral("开机启动"));
    storeSetting(QStringLiteral("autoRun"), yesNo(on));
}

void MainWindow::on_cBox_RbFileRun_clicked() {
    bool on = ui_->cBox_RbFileRun->isChecked();
    const platform::Result result =
        desktop_.integration().setFileAssociation(on, PlatformFileName(startupValues().programPath));
    on = on && takenByDesktop(this, ui_->cBox_RbFileRun, result, QStringLiteral(".rvx 文件关联"));
    storeSetting(QStringLiteral("rvxFileRun"), yesNo(on));
}

void MainWindow::on_cBox_ExecuteAtOnce_clicked() {
    storeSetting(QStringLiteral("executeAtOnce"), yesNo(ui_->cBox_ExecuteAtOnce->isChecked()));
}

void MainWindow::on_pBtn_ExecuteAtOnce_clicked() {
    const QString path = chooseScriptFile();
    if (path.isEmpty()) return; // cancelled
    ui_->lEdt_ExecuteAtOnce->setText(path);
    storeSetting(QStringLiteral("ExcAtOncePath"), path);
}

void MainWindow::chooseDigitHotkeyFile(int index) {
    const QString path = chooseScriptFile();
    if (path.isEmpty()) return;
    digitRows_[index].path->setText(path);
    storeSetting(QStringLiteral("CtrlPath_") + DigitOfHotkeyIndex(index), path);
}

void MainWindow::on_pBtn_FixedSoftPosition_clicked() {
    // The size of the client area and the position of the frame: what resize() and move() take at start.
    storeSetting(QStringLiteral("SoftHeight"), QString::number(height()));
    storeSetting(QStringLiteral("SoftWidth"), QString::number(width()));
    storeSetting(QStringLiteral("SoftPositionX"), QString::number(pos().x()));
    storeSetting(QStringLiteral("SoftPositionY"), QString::number(pos().y()));
    QMessageBox::about(this, QStringLiteral("Message:"), QStringLiteral("软件窗口大小和位置数据已保存!"));
}
