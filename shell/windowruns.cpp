// The window side of running scripts: start and stop, the run button and the run-by-name line edit,
// and the slots for the thread's signals.
#include "exec/preparation.h"
#include "exec/threadruns.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/clipboardtext.h"
#include "shell/displaytexts.h"
#include "shell/errorline.h"
#include "shell/mainwindow.h"
#include "shell/outputpane.h"
#include "shell/scriptlibrary.h"
#include "shell/systemtray.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ui_mainwindow.h>
#include <utility>

QString MainWindow::StoppingText() {
    return QStringLiteral("<span style=\" color:#ff5500;\">正在停止：等待当前指令结束……</span>");
}

void MainWindow::StartInstructionRun(const QString& text, const RunSource& source) {
    if (runPhase_ != RunPhase::Idle) {
        // The run going on stops; the new text runs from its first statement once the thread has ended.
        startPending_ = true;
        pendingText_ = text;
        pendingSource_ = source;
        if (runPhase_ == RunPhase::Running) StopInstructionRun();
        return;
    }
    if (!fileRunMode_) {
        outputPane_->clear();
        showStatus(KeyHintText());
        ClearErrorLine(*ui_->tEdt_ExecuteText);
        // Disabled for the whole run: Ctrl+Q stops it.
        ui_->pBtn_ExecuteInstruction->setText(QStringLiteral("停止执行(Ctrl+Q)"));
        ui_->pBtn_ExecuteInstruction->setEnabled(false);
    }
    connect(&thread_, &QInstructionThread::ClipboardSetText, this, &MainWindow::on_ClipboardSetText,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::ShowDisposingFile, this, &MainWindow::on_ShowDisposingFile,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_LineError, this, &MainWindow::on_Signal_LineError,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Printf, this, &MainWindow::on_Signal_Printf, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Message, this, &MainWindow::on_Signal_Message, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Input, this, &MainWindow::on_Signal_Input, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_RefreshInstructions, this, &MainWindow::on_Signal_RefreshInstructions,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_RunFinished, this, &MainWindow::on_signal_ExecuteInstructionFinish,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_StepNum, this, &MainWindow::on_Signal_StepNum, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Notice, this, &MainWindow::on_Signal_Notice, Qt::UniqueConnection);
    const int id = BeginRun(thread_, text, source.start);
    if (id == 0) { // the last run's thread is still finishing: try again shortly
        QTimer::singleShot(50, this, [this, text, source] { StartInstructionRun(text, source); });
        return;
    }
    runId_ = id;
    runSource_ = source;
    runPhase_ = RunPhase::Running;
}

void MainWindow::StopInstructionRun() {
    thread_.requestStop();
    // A dialog of the stopped run has nobody left to answer: it closes as if cancelled.
    if (scriptDialog_) scriptDialog_->reject();
    if (runPhase_ == RunPhase::Running) {
        // A statement that cannot be interrupted (a command) ends first; the controls say so until then.
        runPhase_ = RunPhase::Stopping;
        if (!fileRunMode_) showStatus(StoppingText());
        return;
    }
    if (runPhase_ == RunPhase::Idle) showIdleControls();
}

void MainWindow::showIdleControls() {
    if (fileRunMode_) return;
    ui_->pBtn_ExecuteInstruction->setText(QStringLiteral("执行指令(Ctrl+E)"));
    ui_->pBtn_ExecuteInstruction->setEnabled(true);
    if (ui_->lb_ShowDisposingFile->text() == StoppingText()) showStatus(KeyHintText());
    stepIconTimer_.stop();
    shownStep_ = -1;
    if (tray_) tray_->setIcon(QIcon(IdleIconPath()));
}

void MainWindow::on_pBtn_ExecuteInstruction_clicked() {
    const QString untrimmed = ui_->tEdt_ExecuteText->toPlainText();
    const QString text = untrimmed.trimmed();
    applyOemTitleCommand(text);
    // Saved only when changed, so that a file the editor cannot show byte for byte is not rewritten.
    const bool saveFailed = !currentScriptFile_.isEmpty() && scriptChanged() && !saveCurrentScript();
    StartInstructionRun(text, EditorRunSource(untrimmed, currentScriptFile_));
    if (saveFailed) showSaveFailure(currentScriptFile_); // the run starts anyway; the status line says so
}

void MainWindow::on_lEdt_RunRbFile_returnPressed() {
    const QString path =
        QDir::toNativeSeparators(scriptFolder() + ui_->lEdt_RunRbFile->text() + QStringLiteral(".rvx"));
    QString text;
    if (FileExists(desktop_, path)) {
        // A name with wildcards may pass the existence test without naming one file: run only what opens.
        if (ReadScriptFile(path, text)) {
            StartInstructionRun(text, {{path, 1}, false});
            hideToTray(); // the script runs with the window out of the way
        }
    } else {
        QMessageBox::about(this, QStringLiteral("注意："), QStringLiteral("文件不存在!"));
    }
    ui_->lEdt_RunRbFile->clear();
}

void MainWindow::on_ShowDisposingFile(QString text, int runId) {
    if (runId != runId_) return;
    if (!fileRunMode_) {
        SetStatusText(*ui_->lb_ShowDisposingFile, text); // a long error is elided, whole in the tooltip
        return;
    }
    // Only the first error of a file run is shown; the "complete" that follows is not needed any more. It
    // may already be queued when the box opens, so disconnecting alone does not keep it from the box.
    if (fileRunErrorShown_) return;
    if (text == QLatin1String("complete")) {
        QCoreApplication::quit();
        return;
    }
    fileRunErrorShown_ = true;
    disconnect(&thread_, &QInstructionThread::ShowDisposingFile, this, &MainWindow::on_ShowDisposingFile);
    QMessageBox::information(dialogParent(), QStringLiteral("注意："), text, QMessageBox::Ok);
    QCoreApplication::quit();
}

void MainWindow::on_Signal_LineError(int, QString sourceFile, int sourceLine, int runId) {
    // Only the editor's own lines are marked: not those of an inserted file, nor a run of another text.
    if (runId != runId_ || fileRunMode_ || !runSource_.editor || sourceFile != runSource_.start.file) return;
    MarkErrorLine(*ui_->tEdt_ExecuteText, sourceLine);
}

void MainWindow::on_Signal_Printf(int runId) {
    if (runId != runId_ || outputTimer_.isActive()) return;
    // A chunk at most every kOutputIntervalMs: a script that prints in a loop never floods the window.
    const qint64 since = sinceOutput_.isValid() ? sinceOutput_.elapsed() : kOutputIntervalMs;
    outputTimer_.start(since >= kOutputIntervalMs ? 0 : static_cast<int>(kOutputIntervalMs - since));
}

void MainWindow::flushOutput() {
    outputTimer_.stop();
    sinceOutput_.start();
    const OutputBatch::Chunk chunk = thread_.takeOutput();
    if (!fileRunMode_) outputPane_->append(chunk.lines, chunk.dropped);
}

void MainWindow::on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str, int runId) {
    if (runId != runId_) return; // an earlier run, which has stopped waiting for the answer
    flushOutput();               // what the script printed before it asked
    if (!fileRunMode_) ShowSoftWindow();
    // One button per text (the first is "OK" when it has none), the first the default. Escape and the
    // title bar's close answer like the second button, also when there is none.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Message:"), messageStr, QMessageBox::NoButton,
                    dialogParent());
    QPushButton* first = box.addButton(btn0Str.isEmpty() ? QStringLiteral("OK") : btn0Str, QMessageBox::ActionRole);
    if (!btn1Str.isEmpty()) box.addButton(btn1Str, QMessageBox::ActionRole);
    QPushButton* escape = box.addButton(QMessageBox::Cancel);
    escape->hide();
    box.setDefaultButton(first);
    box.setEscapeButton(escape);
    scriptDialog_ = &box;
    box.exec();
    thread_.answerMessage(box.clickedButton() == first ? 0 : 1);
}

void MainWindow::on_Signal_Input(QString tipsStr, QString passwordModel, int runId) {
    if (runId != runId_) return;
    flushOutput();
    if (!fileRunMode_) ShowSoftWindow();
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(QStringLiteral("Input:"));
    dialog.setLabelText(tipsStr);
    dialog.setTextValue(QString());
    dialog.setTextEchoMode(passwordModel == QLatin1String("*") ? QLineEdit::Password : QLineEdit::Normal);
    scriptDialog_ = &dialog;
    const bool entered = dialog.exec() == QDialog::Accepted;
    thread_.answerInput(entered ? dialog.textValue() : QString()); // a cancelled dialog answers an empty text
}

QWidget* MainWindow::dialogParent() {
    // A file run never shows the window: its boxes stand alone, centred on the screen, with the program's icon.
    return fileRunMode_ ? nullptr : this;
}

void MainWindow::on_ClipboardSetText(QString clipboardText) {
    PutOnClipboard(desktop_, clipboardText);
}

void MainWindow::on_Signal_RefreshInstructions(int runId) {
    if (runId != runId_) return;
    QString text;
    if (fileRunMode_) {
        ReadScriptFile(runSourcePath_, text);
    } else {
        // The list is the editor's text from now on, whatever the run began with.
        text = ui_->tEdt_ExecuteText->toPlainText();
        runSource_ = {{currentScriptFile_, 1}, true};
    }
    RefreshRun(thread_, runId, text, runSource_.start);
}

void MainWindow::on_Signal_Notice(QString text, int runId) {
    if (runId != runId_ || fileRunMode_) return; // a file run has no status line: the desktop's dialog speaks
    if (!text.isEmpty()) {
        if (noticeShown_.isEmpty()) beforeNotice_ = ui_->lb_ShowDisposingFile->text();
        noticeShown_ = QStringLiteral("<span style=\" color:#0055ff;\">%1</span>").arg(text.toHtmlEscaped());
        showStatus(noticeShown_);
        return;
    }
    // Put back unless something else (an error, the stop) has taken the line meanwhile.
    if (!noticeShown_.isEmpty() && ui_->lb_ShowDisposingFile->text() == noticeShown_) showStatus(beforeNotice_);
    noticeShown_.clear();
}

void MainWindow::on_Signal_StepNum(int sNum, int runId) {
    if (fileRunMode_ || !tray_ || runId != runId_) return;
    // A fast loop reports tens of thousands of steps a second; the tray shows the latest of them at most
    // every kStepIconIntervalMs, so that redrawing the icon never falls behind and freezes the window.
    latestStep_ = sNum;
    if (stepIconTimer_.isActive()) return;
    showStepIcon();
    stepIconTimer_.start(kStepIconIntervalMs);
}

void MainWindow::showStepIcon() {
    static const char* const frames[] = {":/images/Kelvantoria_6.ico", ":/images/Kelvantoria_3.ico",
                                         ":/images/Kelvantoria_4.ico", ":/images/Kelvantoria_5.ico"};
    if (!tray_ || shownStep_ == latestStep_) return;
    shownStep_ = latestStep_;
    QIcon& icon = stepIcons_[((latestStep_ % 4) + 4) % 4];
    if (icon.isNull()) icon = QIcon(QString::fromLatin1(frames[((latestStep_ % 4) + 4) % 4]));
    tray_->setIcon(icon);
}

void MainWindow::on_signal_ExecuteInstructionFinish(int runId) {
    if (runId != runId_ || runPhase_ == RunPhase::Idle) return;
    flushOutput();
    runPhase_ = RunPhase::Idle;
    showIdleControls();
    if (startPending_) {
        startPending_ = false;
        StartInstructionRun(std::exchange(pendingText_, QString()), std::exchange(pendingSource_, RunSource()));
    }
}
