// The program's only top-level window: owns the instruction thread, starts and stops runs, and receives
// the thread's signals. In file-run mode it is never shown: it runs the file and quits at the end.
#pragma once

#include "exec/qinstructionthread.h"

#include <QMainWindow>

namespace platform {
class Platform;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(platform::Platform& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    void StartInstructionRun(const QString& text);
    void StopInstructionRun();

    QInstructionThread& instructionThread() { return thread_; }

public slots:
    void on_ShowDisposingFile(QString text);
    void on_Signal_Printf(QString printfStr);
    void on_Signal_Message(QString messageStr, QString btn0Str, QString btn1Str);
    void on_Signal_Input(QString tipsStr, QString passwordModel);
    void on_ClipboardSetText(QString clipboardText);
    void on_Signal_RefreshInstructions();
    void on_Signal_StepNum(int sNum);
    void on_signal_ExecuteInstructionFinish();

private:
    void startFileRun();
    void onHotkey(int id);

    platform::Platform& desktop_;
    QInstructionThread thread_;
    bool fileRunMode_ = false;
    bool fileRunErrorShown_ = false;
    QString runSourcePath_; // the file a file-run came from; refresh re-reads it
};
