#include "scriptlibrary.h"

#include "runtime/localcodec.h"
#include "runtime/startupvalues.h"
#include "exec/preparation.h"
#include "platform/platform.h"
#include "shell/highlighting.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTextEdit>
#include <QUrl>
#include <ui_mainwindow.h>

QStringList ScriptLibraryNames(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QStringLiteral("default.rvx"))).isFile()) names.append(QStringLiteral("default"));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        if (file.suffix().compare(QLatin1String("rvx"), Qt::CaseInsensitive) != 0) continue;
        if (file.baseName() == QLatin1String("default")) continue;
        names.append(file.baseName());
    }
    return names;
}

bool WriteScriptText(const QString& path, const QString& text) {
    if (path.isEmpty()) return false;
    QString stored = text.trimmed();
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(ToLocal8Bit(stored));
    return file.commit();
}

bool ReadScriptText(const QString& path, QString& text) {
    text.clear();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    text = FromLocal8Bit(bytes);
    return true;
}

void EnsureUserGuide(const QString& folder) {
    const QString target = QDir(folder).filePath(QStringLiteral("user-guide.md"));
    if (QFileInfo::exists(target) || !QDir().mkpath(folder)) return;
    QFile::copy(QStringLiteral(":/guide/learn/user-guide.md"), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// --- the window's library actions ----------------------------------------------------------------

void MainWindow::rescanScriptFolder(bool skipKnownNames) {
    QComboBox* list = ui_->cmBox_LoadInstruction;
    for (const QString& name : ScriptLibraryNames(scriptFolder())) {
        if (!skipKnownNames && name == QLatin1String("default")) continue; // added with the default script itself
        if (skipKnownNames && list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) continue;
        list->addItem(name);
    }
}

void MainWindow::SaveRbFile() {
    ui_->lb_ShowDisposingFile->setText(KeyHintText());
    if (!FileExists(desktop_, currentScriptFile_)) return;
    if (!WriteScriptText(currentScriptFile_, ui_->tEdt_ExecuteText->toPlainText()))
        ui_->lb_ShowDisposingFile->setText(QStringLiteral("<span style=\" color:#ff0000;\">%1 保存失败!</span>")
                                               .arg(currentScriptFile_.toHtmlEscaped()));
}

void MainWindow::on_pBtn_InstructionSaveAs_clicked() {
    const QString chosen = QDir::toNativeSeparators(
        QFileDialog::getSaveFileName(this, QStringLiteral("文件另存为"), scriptFolder(), QStringLiteral("*.rvx")));
    if (chosen.isEmpty()) return;
    if (!WriteScriptText(chosen, ui_->tEdt_ExecuteText->toPlainText())) {
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("保存失败!"));
        return;
    }
    QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("保存成功!"));
    ui_->lb_ShowDisposingFile->setText(KeyHintText());
    if (!chosen.contains(QDir::toNativeSeparators(scriptFolder()))) return;
    const QString name = QFileInfo(chosen).baseName();
    QComboBox* list = ui_->cmBox_LoadInstruction;
    if (list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) list->addItem(name);
    list->setCurrentText(name);
    currentScriptFile_ = scriptFolder() + name + QStringLiteral(".rvx");
}

void MainWindow::on_cmBox_LoadInstruction_activated(const QString& text) {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    disconnectEditorChanges();
    ui_->lb_ShowDisposingFile->setText(KeyHintText());
    currentScriptFile_ = scriptFolder() + text + QStringLiteral(".rvx");
    QString script;
    if (FileExists(desktop_, currentScriptFile_) && ReadScriptText(currentScriptFile_, script))
        HighlightInstructions(editor, script);
    else
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("RVXFiles文件夹中不存在该文件!"));
    history_.reset(editor->toPlainText());
    rescanScriptFolder(true);
    connectEditorChanges();
}

void MainWindow::on_pBtn_Loadrvx_clicked() {
    settingsText_ = ReadSettingsText(startupValues().settingsFilePath);
    QString start = readSetting(settingsText_, QStringLiteral("hisFolderPath"));
    if (!FileExists(desktop_, start)) start = scriptFolder();
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择rvx文件"), start, QStringLiteral("*.rvx"));
    if (chosen.isEmpty()) return;
    QString script;
    if (!ReadScriptText(chosen, script)) {
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("无法读取该文件!"));
        return;
    }
    currentScriptFile_ = chosen;
    HighlightInstructions(ui_->tEdt_ExecuteText, script);
    const QString name = QFileInfo(chosen).baseName();
    QComboBox* list = ui_->cmBox_LoadInstruction;
    if (list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        list->addItem(name);
        list->setCurrentText(name);
    }
    writeSetting(startupValues().settingsFilePath, QStringLiteral("hisFolderPath"), chosen);
}

void MainWindow::on_pBtn_ExplainTxt_clicked() {
    const QString learn = startupValues().programDirectory + QStringLiteral("Learn/");
    EnsureUserGuide(learn);
    if (desktop_.openExternally(QUrl::fromLocalFile(learn).toEncoded().toStdString()) != platform::Status::Ok)
        ui_->lb_ShowDisposingFile->setText(
            QStringLiteral("<span style=\" color:#ff0000;\">无法打开文件夹 %1：没有可用的打开程序 (请安装 xdg-utils)</span>")
                .arg(QDir::toNativeSeparators(learn).toHtmlEscaped()));
}
