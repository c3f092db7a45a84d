// The window side of running scripts: start and stop, and the slots for the thread's signals.
#include "shell/mainwindow.h"

#include "exec/preparation.h"
#include "exec/runcontrol.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

// Connections are made before BeginRun so that no early signal is lost. This runs at every start;
// without UniqueConnection a second run would call each receiver twice per signal.
void MainWindow::StartInstructionRun(const QString& text) {
    connect(&thread_, &QInstructionThread::ClipboardSetText, this, &MainWindow::on_ClipboardSetText,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::ShowDisposingFile, this, &MainWindow::on_ShowDisposingFile,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Printf, this, &MainWindow::on_Signal_Printf, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Message, this, &MainWindow::on_Signal_Message,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_Input, this, &MainWindow::on_Signal_Input, Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_RefreshInstructions, this,
            &MainWindow::on_Signal_RefreshInstructions, Qt::UniqueConnection);
    connect(&thread_, &QThread::finished, this, &MainWindow::on_signal_ExecuteInstructionFinish,
            Qt::UniqueConnection);
    connect(&thread_, &QInstructionThread::Signal_StepNum, this, &MainWindow::on_Signal_StepNum,
            Qt::UniqueConnection);
    BeginRun(thread_, text);
}

void MainWindow::StopInstructionRun() {
    // Both flags are cleared before the thread is asked to leave its event loop. Nothing here
    // waits for the thread, so it may still be running when this returns.
    thread_.running() = false;
    thread_.waitEnabled() = false;
    if (thread_.isRunning())
        thread_.exit(0);
}

void MainWindow::on_ShowDisposingFile(QString text) {
    // Outside a file run the signal is ignored. In a file run the text is either the word
    // "complete", which quits at once, or an error message to show before quitting.
    if (!fileRunMode_ || fileRunErrorShown_)
        return;
    if (text == QLatin1String("complete")) {
        QCoreApplication::quit();
        return;
    }
    // Only the first error of a file run is shown. The "complete" that follows may already be queued, so
    // disconnecting alone would let it quit the program under the open box.
    fileRunErrorShown_ = true;
    disconnect(&thread_, &QInstructionThread::ShowDisposingFile, this, &MainWindow::on_ShowDisposingFile);
    // The box runs its own event loop, in which queued signals still arrive; the flag set above
    // makes them return early until the user closes it.
    QMessageBox::information(this, QStringLiteral("注意："), text, QMessageBox::Ok);
    QCoreApplication::quit();
}

void MainWindow::on_Signal_Printf(QString) {}

void MainWindow::on_Signal_Message(QString, QString, QString) { thread_.answerMessage(1); }

void MainWindow::on_Signal_Input(QString, QString) { thread_.answerInput(QString()); }

void MainWindow::on_ClipboardSetText(QString clipboardText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Empty text empties the clipboard instead of storing an empty string on it. Only the
    // Clipboard mode is touched, so an X11 mouse selection stays as it is.
    if (clipboardText.isEmpty())
        clipboard->clear(QClipboard::Clipboard);
    else
        clipboard->setText(clipboardText, QClipboard::Clipboard);
}

void MainWindow::on_Signal_RefreshInstructions() {
    QString text;
    // A file run hands over the file's present content, not the text it started with.
    if (fileRunMode_)
        ReadScriptFile(runSourcePath_, text);
    RefreshRun(thread_, text);
}

void MainWindow::on_Signal_StepNum(int) {}

// A run that ends by itself goes through the same steps as a stop, so the flags end up cleared
// either way.
void MainWindow::on_signal_ExecuteInstructionFinish() { StopInstructionRun(); }
