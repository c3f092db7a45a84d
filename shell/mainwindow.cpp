#include "mainwindow.h"

#include "app/startupvalues.h"
#include "exec/preparation.h"
#include "platform/platform.h"
#include "shell/hotkeyids.h"

#include <QCoreApplication>

MainWindow::MainWindow(platform::Platform& desktop, QWidget* parent)
    : QMainWindow(parent), desktop_(desktop), thread_(desktop) {
    const StartupValues& start = startupValues();
    fileRunMode_ = start.fileRunFlag == 1;
    thread_.setFileRunMode(fileRunMode_);
    desktop_.setHotkeyHandler([this](int id) { onHotkey(id); });
    if (fileRunMode_) {
        startFileRun();
        return;
    }
    resize(960, 720);
    if (start.launchArgument != QLatin1String("-autorun"))
        show();
}

MainWindow::~MainWindow() {
    if (fileRunMode_)
        desktop_.unregisterHotkey(kHotkeyCtrlT);
    desktop_.setHotkeyHandler(nullptr);
    thread_.requestStop();
    // A statement that cannot end (a command that never returns) must not keep the program alive.
    if (!thread_.wait(3000))
        std::_Exit(0);
}

void MainWindow::startFileRun() {
    desktop_.registerHotkey(kHotkeyCtrlT, 'T');
    runSourcePath_ = startupValues().launchArgument;
    QString text;
    ReadScriptFile(runSourcePath_, text); // a folder or unreadable file runs as an empty script
    StartInstructionRun(text);
}

void MainWindow::onHotkey(int id) {
    if (id == kHotkeyCtrlT && fileRunMode_)
        StopInstructionRun();
}
