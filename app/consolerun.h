// A file run for terminals and CI: printf lines go to standard output, the line error as plain text to
// standard error, message and input ask on the terminal, and the exit status tells whether it failed.
#pragma once

#include "exec/qinstructionthread.h"

#include <QObject>

class ConsoleRun : public QObject {
    Q_OBJECT
public:
    ConsoleRun(platform::Platform& desktop, const QString& scriptPath);
    ~ConsoleRun() override;

    // Starts the run; the application exits with 0, or 1 after a line error, when it ends.
    void start();

private:
    void onLineError(const LineError& error);
    // What the desktop asks its user while the run waits: said on the terminal, where no status line is.
    void onNotice(const QString& text);
    void writeOutput();
    void onMessage(const QString& text, const QString& button0, const QString& button1);
    void onInput(const QString& tips, const QString& passwordMode);
    void onClipboardSetText(const QString& text);
    void onRefresh(int runId);
    void onFinished();

    platform::Platform& desktop_;
    QInstructionThread thread_;
    QString scriptPath_;
    bool errorShown_ = false;
    bool exited_ = false;
};
