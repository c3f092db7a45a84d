#include "scriptlibrary.h"

#include "platform/platform.h"
#include "runtime/localcodec.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/displaytexts.h"
#include "shell/editorcontroller.h"
#include "shell/editorrecovery.h"
#include "shell/scripteditor.h"
#include "shell/settingsfile.h"
#include "shell/settingwriter.h"
#include "shell/statusline.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

QStringList ScriptLibraryNames(const QString& folder) {
    // "default" comes first, the rest follow sorted without regard to case. The extension is
    // compared the same way, so "A.RVX" is listed too. A missing folder gives an empty list.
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
    // Any extension the user typed is kept: "notes" becomes "notes.rvx", "notes.txt" stays. An
    // empty path would become ".rvx", so callers must sort out a cancelled dialog first.
    return QFileInfo(chosenPath).suffix().isEmpty() ? chosenPath + QStringLiteral(".rvx") : chosenPath;
}

namespace {

// A copy the user may change, also when the shipped file is read-only.
void copyIfMissing(const QString& from, const QString& to) {
    // An existing target is left alone, so the user's own changes survive later calls.
    if (QFileInfo::exists(to) || !QFile::copy(from, to)) return;
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The text of a script file as the editor would show it, trimmed; empty when there is none.
QString savedScriptText(const QString& path) {
    QString text;
    if (path.isEmpty() || !ReadScriptFile(path, text, -1)) return QString();
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

} // namespace

void EnsureLearnFolder(const QString& folder, const QString& shippedFolder) {
    // The folder is created even when there is nothing to copy, so that it can be opened
    // afterwards.
    if (!QDir().mkpath(folder) || shippedFolder.isEmpty()) return;
    const QDir target(folder);
    const QDir shipped(shippedFolder);
    // Canonical paths resolve links, so a folder that is reached by two paths is still recognised
    // as one and nothing is copied onto itself.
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

QString ScriptFolder() {
    return startupValues().programDirectory + QStringLiteral("RVXFiles/");
}

QString ChooseScriptFile() {
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择文件"), ScriptFolder(), QStringLiteral("*.rvx"));
}

// --- the library ---------------------------------------------------------------------------------

ScriptLibrary::ScriptLibrary(platform::Platform& desktop, QComboBox& list, EditorController& editor, StatusLine& status,
                             SettingWriter& settings, QWidget* window)
    : desktop_(desktop), list_(list), editor_(editor), status_(status), settings_(settings), window_(window) {
    connect(&editor_, &EditorController::edited, this, &ScriptLibrary::editorEdited);
    connect(&editor_, &EditorController::textRestored, this, &ScriptLibrary::noteUnsavedText);
    connect(&list_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { on_cmBox_LoadInstruction_activated(list_.itemText(index)); });
}

ScriptLibrary::~ScriptLibrary() {
    if (recovery_) recovery_->flush(); // the program ends: what was typed last is kept too
}

void ScriptLibrary::setCurrentScriptFile(const QString& path) {
    currentScriptFile_ = path;
    scriptCodec_ = nullptr;
    editor_.renameScript(path);
}

QString ScriptLibrary::editorText() const {
    return editor_.editor().toPlainText();
}

void ScriptLibrary::keepRecoveryCopies(const QString& path) {
    // Unsaved editor text an earlier window left: kept as it is until it has been offered, once the window shows.
    recovery_ = new EditorRecovery(path, this);
    recoveryOfferPending_ = recovery_->read().has_value();
    recovery_->hold(recoveryOfferPending_);
}

void ScriptLibrary::loadDefaultScript() {
    const QString path = ScriptFolder() + QStringLiteral("default.rvx");
    QString text;
    QTextCodec* codec = nullptr;
    if (FileExists(desktop_, path) && ReadScriptFile(path, text, -1, &codec)) {
        list_.addItem(QStringLiteral("default"));
        editor_.showScript(path, text);
        takeScriptFile(path, codec);
    }
    editor_.resetHistory();
    rescanScriptFolder(false);
    // The list names the script in the editor: without "default.rvx" nothing is loaded, and nothing is chosen.
    if (currentScriptFile_.isEmpty()) list_.setCurrentIndex(-1);
}

void ScriptLibrary::rescanScriptFolder(bool skipKnownNames) {
    for (const QString& name : ScriptLibraryNames(ScriptFolder())) {
        if (!skipKnownNames && name == QLatin1String("default")) continue; // added with the default script itself
        if (skipKnownNames && list_.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) continue;
        list_.addItem(name);
    }
}

void ScriptLibrary::takeScriptFile(const QString& path, QTextCodec* codec) {
    currentScriptFile_ = path;
    scriptCodec_ = codec;
    savedPath_ = path;
    savedText_ = editorText();
    noteUnsavedText();
}

bool ScriptLibrary::scriptChanged() const {
    return savedPath_ != currentScriptFile_ || savedText_ != editorText();
}

bool ScriptLibrary::saveCurrentScript() {
    const QString text = editorText();
    // A file once written in UTF-8, for a character the local code page lacks, stays UTF-8.
    if (!WriteScriptFile(currentScriptFile_, text, scriptCodec_, &scriptCodec_)) {
        showSaveFailure(currentScriptFile_);
        return false;
    }
    savedPath_ = currentScriptFile_;
    savedText_ = text;
    noteUnsavedText();
    return true;
}

bool ScriptLibrary::showsUnchanged(const QString& path) const {
    return !path.isEmpty() && !currentScriptFile_.isEmpty() && QFileInfo(path) == QFileInfo(currentScriptFile_) &&
           !scriptChanged();
}

bool ScriptLibrary::saveBeforeRun() {
    // Saved only when changed, so that a file the editor cannot show byte for byte is not rewritten.
    return currentScriptFile_.isEmpty() || !scriptChanged() || saveCurrentScript();
}

void ScriptLibrary::showSaveFailure() {
    showSaveFailure(currentScriptFile_);
}

void ScriptLibrary::showSaveFailure(const QString& path) {
    const QString name = path.isEmpty() ? QStringLiteral("(没有当前脚本文件)") : QDir::toNativeSeparators(path);
    status_.showError(QStringLiteral("%1 保存失败!").arg(name));
}

void ScriptLibrary::SaveRbFile() {
    status_.showKeyHint();
    if (!FileExists(desktop_, currentScriptFile_)) {
        // Nothing to write to: said, so that the text is not believed safe.
        status_.show(currentScriptFile_.isEmpty()
                         ? QStringLiteral("<span style=\" color:#ff0000;\">未保存：编辑栏的指令还没有脚本文件，"
                                          "请用“另存为rvx文件”保存。</span>")
                         : QStringLiteral("<span style=\" color:#ff0000;\">未保存：当前脚本文件不存在，"
                                          "请用“另存为rvx文件”保存。</span>"));
        return;
    }
    saveCurrentScript();
}

void ScriptLibrary::on_pBtn_InstructionSaveAs_clicked() {
    const QString answer =
        QFileDialog::getSaveFileName(window_, QStringLiteral("文件另存为"), ScriptFolder(), QStringLiteral("*.rvx"));
    if (answer.isEmpty()) return;
    const QString chosen = QDir::toNativeSeparators(WithScriptExtension(answer));
    QTextCodec* writtenWith = nullptr;
    if (!WriteScriptFile(chosen, editorText(), nullptr, &writtenWith)) {
        QMessageBox::about(window_, QStringLiteral("提示:"), QStringLiteral("保存失败!"));
        showSaveFailure(chosen);
        return;
    }
    QMessageBox::about(window_, QStringLiteral("提示:"), QStringLiteral("保存成功!"));
    status_.showKeyHint();
    if (!chosen.contains(QDir::toNativeSeparators(ScriptFolder()))) return;
    const QString name = QFileInfo(chosen).baseName();
    if (list_.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) list_.addItem(name);
    list_.setCurrentText(name);
    currentScriptFile_ = ScriptFolder() + name + QStringLiteral(".rvx");
    scriptCodec_ = writtenWith;
    editor_.renameScript(currentScriptFile_);
    if (QFileInfo(currentScriptFile_) == QFileInfo(chosen)) {
        savedPath_ = currentScriptFile_;
        savedText_ = editorText();
        noteUnsavedText();
    }
}

void ScriptLibrary::on_cmBox_LoadInstruction_activated(const QString& text) {
    editor_.ignoreChanges(true);
    status_.showKeyHint();
    const QString path = ScriptFolder() + text + QStringLiteral(".rvx");
    QString script;
    QTextCodec* codec = nullptr;
    if (FileExists(desktop_, path) && ReadScriptFile(path, script, -1, &codec)) {
        editor_.showScript(path, script);
        takeScriptFile(path, codec);
    } else {
        currentScriptFile_ = path; // the missing file becomes current anyway: a run creates it
        scriptCodec_ = nullptr;
        editor_.renameScript(path);
        QMessageBox::about(window_, QStringLiteral("提示:"), QStringLiteral("RVXFiles文件夹中不存在该文件!"));
    }
    editor_.resetHistory();
    rescanScriptFolder(true);
    editor_.ignoreChanges(false);
    noteUnsavedText();
}

void ScriptLibrary::on_pBtn_Loadrvx_clicked() {
    const QString settingsText = ReadSettingsText(startupValues().settingsFilePath);
    QString start = readSetting(settingsText, QStringLiteral("hisFolderPath"));
    if (!FileExists(desktop_, start)) start = ScriptFolder();
    const QString chosen =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择rvx文件"), start, QStringLiteral("*.rvx"));
    if (chosen.isEmpty()) return;
    QString script;
    QTextCodec* codec = nullptr;
    if (!ReadScriptFile(chosen, script, -1, &codec)) {
        QMessageBox::about(window_, QStringLiteral("提示:"), QStringLiteral("无法读取该文件!"));
        return;
    }
    editor_.showScript(chosen, script);
    takeScriptFile(chosen, codec);
    status_.showKeyHint(); // an unsaved-changes marker or a failed save spoke of the text that was replaced
    const QString name = QFileInfo(chosen).baseName();
    if (list_.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        list_.addItem(name);
        list_.setCurrentText(name);
    }
    settings_.store(QStringLiteral("hisFolderPath"), chosen);
}

void ScriptLibrary::on_pBtn_ExplainTxt_clicked() {
    const QString learn = startupValues().programDirectory + QStringLiteral("Learn/");
    EnsureLearnFolder(learn, startupValues().shippedFolder);
    const QString folder = QDir::toNativeSeparators(learn).toHtmlEscaped();
    const platform::Result opened =
        desktop_.opener().openExternally(QUrl::fromLocalFile(learn).toEncoded().toStdString());
    // The opener may still fail after it has taken the folder: the guide's place is always said.
    if (opened.ok()) {
        status_.show(QStringLiteral("正在打开文件夹 %1 ，使用说明是其中的 user-guide.md").arg(folder));
        return;
    }
    QString why = QString::fromStdString(opened.reason());
    if (opened.status() != platform::Status::NotAvailable || why.isEmpty())
        why = opened.status() == platform::Status::NotAvailable
                  ? QStringLiteral("系统中没有打开文件和文件夹的程序")
                  : QStringLiteral("系统的打开程序找不到能显示文件夹的程序 (请安装一个文件管理器)");
    status_.show(QStringLiteral("<span style=\" color:#ff0000;\">无法打开文件夹 %1：%2。使用说明在 %3</span>")
                     .arg(folder, why.toHtmlEscaped(),
                          QDir::toNativeSeparators(learn + QStringLiteral("user-guide.md")).toHtmlEscaped()));
}

void ScriptLibrary::editorEdited() {
    if (FileExists(desktop_, currentScriptFile_))
        // The file the text belongs to, which the list does not name after a Load from another folder.
        status_.show(QStringLiteral("<span style=\" color:#00aa00;\">") +
                     QFileInfo(currentScriptFile_).fileName().toHtmlEscaped() +
                     QStringLiteral("编辑中, [Ctrl+S]保存!</span>"));
    noteUnsavedText();
}

// --- the copy of unsaved text ----------------------------------------------------------------------

void ScriptLibrary::noteUnsavedText() {
    if (!recovery_) return;
    const QString text = editorText();
    // Unsaved: different from what was last read or written; without a script file, any text at all.
    if (text == savedText_ || (currentScriptFile_.isEmpty() && text.trimmed().isEmpty())) {
        recovery_->drop();
        return;
    }
    recovery_->keep({text, currentScriptFile_, scriptCodec_ ? QString::fromLatin1(scriptCodec_->name()) : QString()});
}

void ScriptLibrary::windowShown() {
    if (!recoveryOfferPending_) return;
    recoveryOfferPending_ = false;
    QTimer::singleShot(0, this, &ScriptLibrary::offerRecoveredText); // once the window stands
}

void ScriptLibrary::offerRecoveredText() {
    const std::optional<RecoveryCopy> copy = recovery_->read();
    // A copy of what the file holds anyway (saved just before the end) is nothing to recover.
    if (!copy || copy->text.trimmed() == savedScriptText(copy->scriptFile)) {
        recovery_->hold(false);
        noteUnsavedText();
        return;
    }
    const QString belongsTo = copy->scriptFile.isEmpty()
                                  ? QStringLiteral("还没有脚本文件")
                                  : QStringLiteral("属于 %1").arg(QDir::toNativeSeparators(copy->scriptFile));
    const QString when = QFileInfo(recovery_->path()).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("提示:"),
                                QStringLiteral("上次程序结束时，编辑栏里还有未保存的指令（%1，副本写于 %2）。\n"
                                               "要把它们恢复到编辑栏吗？选“丢弃”则删除这份副本。")
                                    .arg(belongsTo, when),
                                QMessageBox::NoButton, window_);
    box->setObjectName(QStringLiteral("msg_RecoveredText"));
    box->setWindowModality(Qt::WindowModal); // nothing is typed over the copy before it is answered
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* restore = box->addButton(QStringLiteral("恢复"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("丢弃"), QMessageBox::DestructiveRole);
    box->setDefaultButton(restore);
    box->setEscapeButton(restore); // closing the box loses nothing
    box->setDetailedText(ClippedText(copy->text, 4000));
    connect(box, &QDialog::finished, this, [this, box, discard, copy = *copy] {
        recovery_->hold(false);
        if (box->clickedButton() == discard)
            recovery_->drop();
        else
            restoreRecoveredText(copy);
        noteUnsavedText();
    });
    box->open();
}

void ScriptLibrary::restoreRecoveredText(const RecoveryCopy& copy) {
    editor_.showScript(copy.scriptFile, copy.text);
    currentScriptFile_ = copy.scriptFile;
    scriptCodec_ = copy.codecName.isEmpty() ? nullptr : QTextCodec::codecForName(copy.codecName.toLatin1());
    // What the file holds stays the saved state, so that the text shows as not saved until it is.
    savedPath_ = copy.scriptFile;
    savedText_ = savedScriptText(copy.scriptFile);
    // The list names the script only when it is one of the script folder's, as choosing it would load.
    const QString name = QFileInfo(copy.scriptFile).baseName();
    const bool listed = !copy.scriptFile.isEmpty() &&
                        copy.scriptFile == ScriptFolder() + name + QStringLiteral(".rvx") &&
                        list_.findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    if (listed)
        list_.setCurrentText(name);
    else
        list_.setCurrentIndex(-1);
    editor_.on_tEdt_ExecuteText_textChanged(); // recorded like an edit: Ctrl+Z shows what the window had loaded
}
