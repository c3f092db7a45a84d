#include "scriptlibrary.h"

#include "platform/platform.h"
#include "runtime/localcodec.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/highlighting.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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

QString WithScriptExtension(const QString& chosenPath) {
    return QFileInfo(chosenPath).suffix().isEmpty() ? chosenPath + QStringLiteral(".rvx") : chosenPath;
}

namespace {

// A copy the user may change, also when the shipped file is read-only.
void copyIfMissing(const QString& from, const QString& to) {
    if (QFileInfo::exists(to) || !QFile::copy(from, to)) return;
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

void EnsureLearnFolder(const QString& folder, const QString& shippedFolder) {
    if (!QDir().mkpath(folder) || shippedFolder.isEmpty()) return;
    const QDir target(folder);
    const QDir shipped(shippedFolder);
    if (target.canonicalPath() == shipped.canonicalPath()) return;
    copyIfMissing(shipped.filePath(QStringLiteral("user-guide.md")), target.filePath(QStringLiteral("user-guide.md")));
    // The guide's pictures.
    for (const QString& name : shipped.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        copyIfMissing(shipped.filePath(name), target.filePath(name));
    const QDir examples(shipped.filePath(QStringLiteral("examples")));
    const QStringList scripts = examples.entryList({QStringLiteral("*.rvx")}, QDir::Files, QDir::Name);
    if (scripts.isEmpty() || !target.mkpath(QStringLiteral("examples"))) return;
    for (const QString& name : scripts)
        copyIfMissing(examples.filePath(name), target.filePath(QStringLiteral("examples/") + name));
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

void MainWindow::takeScriptFile(const QString& path, QTextCodec* codec) {
    currentScriptFile_ = path;
    scriptCodec_ = codec;
    savedPath_ = path;
    savedText_ = ui_->tEdt_ExecuteText->toPlainText();
    noteUnsavedText();
}

bool MainWindow::scriptChanged() const {
    return savedPath_ != currentScriptFile_ || savedText_ != ui_->tEdt_ExecuteText->toPlainText();
}

bool MainWindow::saveCurrentScript() {
    const QString text = ui_->tEdt_ExecuteText->toPlainText();
    if (!WriteScriptFile(currentScriptFile_, text, scriptCodec_)) {
        showSaveFailure(currentScriptFile_);
        return false;
    }
    savedPath_ = currentScriptFile_;
    savedText_ = text;
    noteUnsavedText();
    return true;
}

void MainWindow::showSaveFailure(const QString& path) {
    const QString name = path.isEmpty() ? QStringLiteral("(没有当前脚本文件)") : QDir::toNativeSeparators(path);
    showStatus(QStringLiteral("<span style=\" color:#ff0000;\">%1 保存失败!</span>").arg(name.toHtmlEscaped()));
}

void MainWindow::SaveRbFile() {
    showStatus(KeyHintText());
    if (!FileExists(desktop_, currentScriptFile_)) {
        // Nothing to write to: said, so that the text is not believed safe.
        showStatus(currentScriptFile_.isEmpty()
                       ? QStringLiteral("<span style=\" color:#ff0000;\">未保存：编辑栏的指令还没有脚本文件，"
                                        "请用“另存为rvx文件”保存。</span>")
                       : QStringLiteral("<span style=\" color:#ff0000;\">未保存：当前脚本文件不存在，"
                                        "请用“另存为rvx文件”保存。</span>"));
        return;
    }
    saveCurrentScript();
}

void MainWindow::on_pBtn_InstructionSaveAs_clicked() {
    const QString answer =
        QFileDialog::getSaveFileName(this, QStringLiteral("文件另存为"), scriptFolder(), QStringLiteral("*.rvx"));
    if (answer.isEmpty()) return;
    const QString chosen = QDir::toNativeSeparators(WithScriptExtension(answer));
    if (!WriteScriptFile(chosen, ui_->tEdt_ExecuteText->toPlainText())) {
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("保存失败!"));
        showSaveFailure(chosen);
        return;
    }
    QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("保存成功!"));
    showStatus(KeyHintText());
    if (!chosen.contains(QDir::toNativeSeparators(scriptFolder()))) return;
    const QString name = QFileInfo(chosen).baseName();
    QComboBox* list = ui_->cmBox_LoadInstruction;
    if (list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) list->addItem(name);
    list->setCurrentText(name);
    currentScriptFile_ = scriptFolder() + name + QStringLiteral(".rvx");
    scriptCodec_ = nullptr; // written in the local code page
    if (QFileInfo(currentScriptFile_) == QFileInfo(chosen)) {
        savedPath_ = currentScriptFile_;
        savedText_ = ui_->tEdt_ExecuteText->toPlainText();
        noteUnsavedText();
    }
}

void MainWindow::on_cmBox_LoadInstruction_activated(const QString& text) {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    disconnectEditorChanges();
    showStatus(KeyHintText());
    const QString path = scriptFolder() + text + QStringLiteral(".rvx");
    QString script;
    QTextCodec* codec = nullptr;
    if (FileExists(desktop_, path) && ReadScriptFile(path, script, -1, &codec)) {
        HighlightInstructions(editor, script);
        takeScriptFile(path, codec);
    } else {
        currentScriptFile_ = path; // the missing file becomes current anyway: a run creates it
        scriptCodec_ = nullptr;
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("RVXFiles文件夹中不存在该文件!"));
    }
    history_.reset(editor->toPlainText());
    rescanScriptFolder(true);
    connectEditorChanges();
    noteUnsavedText();
}

void MainWindow::on_pBtn_Loadrvx_clicked() {
    settingsText_ = ReadSettingsText(startupValues().settingsFilePath);
    QString start = readSetting(settingsText_, QStringLiteral("hisFolderPath"));
    if (!FileExists(desktop_, start)) start = scriptFolder();
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择rvx文件"), start, QStringLiteral("*.rvx"));
    if (chosen.isEmpty()) return;
    QString script;
    QTextCodec* codec = nullptr;
    if (!ReadScriptFile(chosen, script, -1, &codec)) {
        QMessageBox::about(this, QStringLiteral("提示:"), QStringLiteral("无法读取该文件!"));
        return;
    }
    HighlightInstructions(ui_->tEdt_ExecuteText, script);
    takeScriptFile(chosen, codec);
    showStatus(KeyHintText()); // an unsaved-changes marker or a failed save spoke of the text that was replaced
    const QString name = QFileInfo(chosen).baseName();
    QComboBox* list = ui_->cmBox_LoadInstruction;
    if (list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        list->addItem(name);
        list->setCurrentText(name);
    }
    storeSetting(QStringLiteral("hisFolderPath"), chosen);
}

void MainWindow::on_pBtn_ExplainTxt_clicked() {
    const QString learn = startupValues().programDirectory + QStringLiteral("Learn/");
    EnsureLearnFolder(learn, startupValues().shippedFolder);
    const QString folder = QDir::toNativeSeparators(learn).toHtmlEscaped();
    const platform::Result opened =
        desktop_.opener().openExternally(QUrl::fromLocalFile(learn).toEncoded().toStdString());
    // The opener may still fail after it has taken the folder: the guide's place is always said.
    if (opened.ok()) {
        showStatus(QStringLiteral("正在打开文件夹 %1 ，使用说明是其中的 user-guide.md").arg(folder));
        return;
    }
    QString why = QString::fromStdString(opened.reason());
    if (opened.status() != platform::Status::NotAvailable || why.isEmpty())
        why = opened.status() == platform::Status::NotAvailable
                  ? QStringLiteral("系统中没有打开文件和文件夹的程序")
                  : QStringLiteral("系统的打开程序找不到能显示文件夹的程序 (请安装一个文件管理器)");
    showStatus(QStringLiteral("<span style=\" color:#ff0000;\">无法打开文件夹 %1：%2。使用说明在 %3</span>")
                   .arg(folder, why.toHtmlEscaped(),
                        QDir::toNativeSeparators(learn + QStringLiteral("user-guide.md")).toHtmlEscaped()));
}
