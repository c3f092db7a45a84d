#include "runcontroller.h"

#include "exec/threadruns.h"
#include "shell/clipboardtext.h"
#include "shell/outputpane.h"
#include "shell/statusline.h"
#include "shell/systemtray.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <utility>

RunController::RunController(platform::Platform& desktop, bool fileRunMode, StatusLine& status, QPushButton& runButton,
                             QTextEdit& outputPane, SystemTray* tray, QWidget* window)
    : desktop_(desktop), thread_(desktop), fileRunMode_(fileRunMode), status_(status), runButton_(runButton),
      tray_(tray), window_(window), outputPane_(std::make_unique<OutputPane>(outputPane)) {
    thread_.setFileRunMode(fileRunMode_);
    stepIconTimer_.setSingleShot(true);
    connect(&stepIconTimer_, &QTimer::timeout, this, &RunController::showStepIcon);
    outputTimer_.setSingleShot(true);
    connect(&outputTimer_, &QTimer::timeout, this, &RunController::flushOutput);
    // Queued: the thread sends them from its own thread.
    connect(&thread_, &QInstructionThread::ClipboardSetText, this, &RunController::on_ClipboardSetText);
    connect(&thread_, &QInstructionThread::Signal_LineError, this, &RunController::on_Signal_LineError);
    connect(&thread_, &QInstructionThread::Signal_Printf, this, &RunController::on_Signal_Printf);
    connect(&thread_, &QInstructionThread::Signal_Message, this, &RunController::on_Signal_Message);
    connect(&thread_, &QInstructionThread::Signal_Input, this, &RunController::on_Signal_Input);
    connect(&thread_, &QInstructionThread::Signal_RefreshInstructions, this,
            &RunController::on_Signal_RefreshInstructions);
    connect(&thread_, &QInstructionThread::Signal_RunFinished, this,
            &RunController::on_signal_ExecuteInstructionFinish);
    connect(&thread_, &QInstructionThread::Signal_StepNum, this, &RunController::on_Signal_StepNum);
    connect(&thread_, &QInstructionThread::Signal_Notice, this, &RunController::on_Signal_Notice);
}

RunController::~RunController() {
    thread_.requestStop();
    // A statement that cannot end (a command that never returns) must not keep the program alive.
    if (!thread_.wait(3000)) std::_Exit(0);
}

QString RunController::StoppingText() {
    return QStringLiteral("<span style=\" color:#ff5500;\">正在停止：等待当前指令结束……</span>");
}

void RunController::StartInstructionRun(const QString& text, const RunSource& source) {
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
        status_.showKeyHint();
        emit runBeginning(source);
        // Disabled for the whole run: the stop hotkey stops it.
        runButton_.setText(buttonText("停止执行", stopKey_));
        runButton_.setEnabled(false);
    }
    const int id = BeginRun(thread_, text, source.start);
    if (id == 0) { // the last run's thread is still finishing: try again shortly
        QTimer::singleShot(50, this, [this, text, source] { StartInstructionRun(text, source); });
        return;
    }
    runId_ = id;
    runSource_ = source;
    runPhase_ = RunPhase::Running;
}

void RunController::StopInstructionRun() {
    thread_.requestStop();
    // A dialog of the stopped run has nobody left to answer: it closes as if cancelled.
    if (scriptDialog_) scriptDialog_->reject();
    if (runPhase_ == RunPhase::Running) {
        // A statement that cannot be interrupted (a command) ends first; the controls say so until then.
        runPhase_ = RunPhase::Stopping;
        if (!fileRunMode_) status_.show(StoppingText());
        return;
    }
    if (runPhase_ == RunPhase::Idle) showIdleControls();
}

QString RunController::buttonText(const char* label, const QString& key) const {
    const QString text = QString::fromUtf8(label);
    return key.isEmpty() ? text : text + QLatin1Char('(') + key + QLatin1Char(')');
}

void RunController::setHotkeyTexts(const QString& run, const QString& stop) {
    runKey_ = run;
    stopKey_ = stop;
    if (fileRunMode_) return;
    runButton_.setText(runPhase_ == RunPhase::Idle ? buttonText("执行指令", runKey_)
                                                   : buttonText("停止执行", stopKey_));
}

void RunController::showIdleControls() {
    if (fileRunMode_) return;
    runButton_.setText(buttonText("执行指令", runKey_));
    runButton_.setEnabled(true);
    if (status_.text() == StoppingText()) status_.showKeyHint();
    stepIconTimer_.stop();
    shownStep_ = -1;
    if (tray_) tray_->setIcon(QIcon(IdleIconPath()));
}

void RunController::on_Signal_LineError(LineError error, int runId) {
    if (runId != runId_) return;
    const QString html = LineErrorHtml(error);
    if (!fileRunMode_) {
        status_.showElided(html); // a long error is elided, whole in the tooltip
        // Only the editor's own lines are marked: not those of an inserted file, nor a run of another text.
        if (runSource_.editor && error.source.file == runSource_.start.file) emit editorLineFailed(error.source.line);
        return;
    }
    // Only the first error of a file run is shown, and the program quits once its box is closed (the run's
    // end, which arrives while the box is open, waits for that).
    if (fileRunErrorShown_) return;
    fileRunErrorShown_ = true;
    QMessageBox::information(dialogParent(), QStringLiteral("注意："), html, QMessageBox::Ok);
    QCoreApplication::quit();
}

void RunController::on_Signal_Printf(int runId) {
    if (runId != runId_ || outputTimer_.isActive()) return;
    // A chunk at most every kOutputIntervalMs: a script that prints in a loop never floods the window.
    const qint64 since = sinceOutput_.isValid() ? sinceOutput_.elapsed() : kOutputIntervalMs;
    outputTimer_.start(since >= kOutputIntervalMs ? 0 : static_cast<int>(kOutputIntervalMs - since));
}

void RunController::flushOutput() {
    outputTimer_.stop();
    sinceOutput_.start();
    const OutputBatch::Chunk chunk = thread_.takeOutput();
    if (!fileRunMode_) outputPane_->append(chunk.lines, chunk.dropped);
}

void RunController::on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str, int runId) {
    if (runId != runId_) return; // an earlier run, which has stopped waiting for the answer
    flushOutput();               // what the script printed before it asked
    if (!fileRunMode_) emit dialogOpening();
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

void RunController::on_Signal_Input(QString tipsStr, QString passwordModel, int runId) {
    if (runId != runId_) return;
    flushOutput();
    if (!fileRunMode_) emit dialogOpening();
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(QStringLiteral("Input:"));
    dialog.setLabelText(tipsStr);
    dialog.setTextValue(QString());
    dialog.setTextEchoMode(passwordModel == QLatin1String("*") ? QLineEdit::Password : QLineEdit::Normal);
    scriptDialog_ = &dialog;
    const bool entered = dialog.exec() == QDialog::Accepted;
    thread_.answerInput(entered ? dialog.textValue() : QString()); // a cancelled dialog answers an empty text
}

QWidget* RunController::dialogParent() const {
    // A file run never shows the window: its boxes stand alone, centred on the screen, with the program's icon.
    return fileRunMode_ ? nullptr : window_;
}

void RunController::on_ClipboardSetText(QString clipboardText) {
    PutOnClipboard(desktop_, clipboardText);
}

void RunController::on_Signal_RefreshInstructions(int runId) {
    if (runId != runId_) return;
    const QString text = refreshSource_ ? refreshSource_(runSource_) : QString();
    RefreshRun(thread_, runId, text, runSource_.start);
}

void RunController::on_Signal_Notice(QString text, int runId) {
    if (runId != runId_ || fileRunMode_) return; // a file run has no status line: the desktop's dialog speaks
    if (!text.isEmpty()) {
        if (noticeShown_.isEmpty()) beforeNotice_ = status_.text();
        noticeShown_ = QStringLiteral("<span style=\" color:#0055ff;\">%1</span>").arg(text.toHtmlEscaped());
        status_.show(noticeShown_);
        return;
    }
    // Put back unless something else (an error, the stop) has taken the line meanwhile.
    if (!noticeShown_.isEmpty() && status_.text() == noticeShown_) status_.show(beforeNotice_);
    noticeShown_.clear();
}

void RunController::on_Signal_StepNum(int sNum, int runId) {
    if (fileRunMode_ || !tray_ || runId != runId_) return;
    // A fast loop reports tens of thousands of steps a second; the tray shows the latest of them at most
    // every kStepIconIntervalMs, so that redrawing the icon never falls behind and freezes the window.
    latestStep_ = sNum;
    if (stepIconTimer_.isActive()) return;
    showStepIcon();
    stepIconTimer_.start(kStepIconIntervalMs);
}

void RunController::showStepIcon() {
    static const char* const frames[] = {":/images/Kelvantoria_6.ico", ":/images/Kelvantoria_3.ico",
                                         ":/images/Kelvantoria_4.ico", ":/images/Kelvantoria_5.ico"};
    if (!tray_ || shownStep_ == latestStep_) return;
    shownStep_ = latestStep_;
    QIcon& icon = stepIcons_[((latestStep_ % 4) + 4) % 4];
    if (icon.isNull()) icon = QIcon(QString::fromLatin1(frames[((latestStep_ % 4) + 4) % 4]));
    tray_->setIcon(icon);
}

void RunController::on_signal_ExecuteInstructionFinish(int runId) {
    if (runId != runId_ || runPhase_ == RunPhase::Idle) return;
    if (fileRunMode_) {
        // The program's one run has ended: it quits, after the error's box when there was an error.
        if (!fileRunErrorShown_) QCoreApplication::quit();
        return;
    }
    flushOutput();
    runPhase_ = RunPhase::Idle;
    showIdleControls();
    emit runEnded();
    if (startPending_) {
        startPending_ = false;
        StartInstructionRun(std::exchange(pendingText_, QString()), std::exchange(pendingSource_, RunSource()));
    }
}
