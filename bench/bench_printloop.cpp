// A script that prints in a loop, run from the window: how long the stop key takes after a spell of
// printing (60 s, or the seconds given as the first argument) and how much memory the process holds then,
// beside the targets of 200 ms and 300 MB. Needs an X server (tools/with-desktop.sh).
#include "bench/benchhome.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/startupvalues.h"
#include "shell/hotkeyids.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <cstdio>

namespace {

qint64 residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    QTemporaryDir home;
    UseTemporaryProgramDirectory(home);
    platform::fake::FakePlatform desktop;
    MainWindow window(desktop);
    window.instructionThread().setStartDelay(0);
    window.editor()->setPlainText(QStringLiteral("int x = 0\nwhile(1==1)\n{\nx++\nprintf(x)\n}"));
    window.runButton()->click();

    QElapsedTimer printing;
    printing.start();
    while (printing.elapsed() < seconds * 1000LL)
        app.processEvents(QEventLoop::AllEvents, 50);
    const qint64 memory = residentMegabytes();
    // The key arrives through the event queue, behind whatever the run has sent.
    QElapsedTimer stopping;
    stopping.start();
    QMetaObject::invokeMethod(
        &window, [&desktop] { desktop.pressHotkey(kHotkeyCtrlQ); }, Qt::QueuedConnection);
    while (!window.runButton()->isEnabled() && stopping.elapsed() < 600000)
        app.processEvents(QEventLoop::AllEvents, 5);
    const qint64 stopMs = stopping.elapsed();

    std::printf("after %d s of printing: stop %lld ms (target 200 ms, ratio %.2f), memory %lld MB (target 300 MB, "
                "ratio %.2f)\n",
                seconds, static_cast<long long>(stopMs), stopMs / 200.0, static_cast<long long>(memory),
                memory / 300.0);
    return 0;
}
