// A tight loop run from the window (3 s, or the seconds given as the first argument): the processor time of
// the window's thread beside the script thread's, which the window's handling of the run's signals costs
// (target: under a tenth), and the number of step counts it received. Needs an X server
// (tools/with-desktop.sh) or QT_QPA_PLATFORM=offscreen.
#include "bench/benchhome.h"
#include "platform/fake/fakeplatform.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

// Processor time of every thread of this process in clock ticks, by thread id.
QMap<qint64, qint64> threadTicks() {
    QMap<qint64, qint64> ticks;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: utime and stime are fields 14 and 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) ticks.insert(task.toLongLong(), fields[11].toLongLong() + fields[12].toLongLong());
    }
    return ticks;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    QTemporaryDir home;
    UseTemporaryProgramDirectory(home);
    platform::fake::FakePlatform desktop;
    MainWindow window(desktop);
    window.instructionThread().setStartDelay(0);
    int stepCounts = 0;
    QObject::connect(&window.instructionThread(), &QInstructionThread::Signal_StepNum, &window,
                     [&stepCounts] { ++stepCounts; });
    window.editor()->setPlainText(QStringLiteral("int x = 0\nwhile(1==1)\n{\nx++\n}"));

    const QMap<qint64, qint64> before = threadTicks();
    window.runButton()->click();
    // The window's own event loop, as when a user watches the run.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const QMap<qint64, qint64> after = threadTicks();
    window.instructionThread().requestStop();
    window.instructionThread().wait();

    // The window's thread is the process's first; the script thread is the busiest of the others.
    const qint64 gui = after.value(getpid()) - before.value(getpid());
    qint64 script = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (it.key() != getpid()) script = qMax(script, it.value() - before.value(it.key()));
    std::printf("tight loop for %d s from the window: window thread %lld ticks, script thread %lld ticks, share %.3f "
                "(target under 0.1); %d step counts received\n",
                seconds, static_cast<long long>(gui), static_cast<long long>(script),
                script > 0 ? double(gui) / script : 0.0, stepCounts);
    return 0;
}
