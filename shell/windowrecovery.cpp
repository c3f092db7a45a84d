// The window's side of the copy of unsaved editor text: what counts as unsaved, the offer at the next start,
// and putting the copy back into the editor.
#include "runtime/scriptfiles.h"
#include "shell/displaytexts.h"
#include "shell/editorrecovery.h"
#include "shell/mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <ui_mainwindow.h>

namespace {

// The text of a script file as the editor would show it, trimmed; empty when there is none.
QString savedScriptText(const QString& path) {
    QString text;
    if (path.isEmpty() || !ReadScriptFile(path, text, -1)) return QString();
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

} // namespace

void MainWindow::noteUnsavedText() {
    if (!recovery_) return;
    const QString text = ui_->tEdt_ExecuteText->toPlainText();
    // Unsaved: different from what was last read or written; without a script file, any text at all.
    if (text == savedText_ || (currentScriptFile_.isEmpty() && text.trimmed().isEmpty())) {
        recovery_->drop();
        return;
    }
    recovery_->keep({text, currentScriptFile_, scriptCodec_ ? QString::fromLatin1(scriptCodec_->name()) : QString()});
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!recoveryOfferPending_) return;
    recoveryOfferPending_ = false;
    QTimer::singleShot(0, this, &MainWindow::offerRecoveredText); // once the window stands
}

void MainWindow::offerRecoveredText() {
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
                                QMessageBox::NoButton, this);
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

void MainWindow::restoreRecoveredText(const RecoveryCopy& copy) {
    QTextEdit* editor = ui_->tEdt_ExecuteText;
    HighlightInstructions(editor, copy.text);
    currentScriptFile_ = copy.scriptFile;
    scriptCodec_ = copy.codecName.isEmpty() ? nullptr : QTextCodec::codecForName(copy.codecName.toLatin1());
    // What the file holds stays the saved state, so that the text shows as not saved until it is.
    savedPath_ = copy.scriptFile;
    savedText_ = savedScriptText(copy.scriptFile);
    // The list names the script only when it is one of the script folder's, as choosing it would load.
    QComboBox* list = ui_->cmBox_LoadInstruction;
    const QString name = QFileInfo(copy.scriptFile).baseName();
    const bool listed = !copy.scriptFile.isEmpty() &&
                        copy.scriptFile == scriptFolder() + name + QStringLiteral(".rvx") &&
                        list->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    if (listed)
        list->setCurrentText(name);
    else
        list->setCurrentIndex(-1);
    on_tEdt_ExecuteText_textChanged(); // recorded like an edit: Ctrl+Z shows what the window had loaded
}
