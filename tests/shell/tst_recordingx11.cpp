// Recording on a real X server: xdotool drives another process's window while the recorder listens, the recorded
// lines run through the program against a fresh copy of that window, and both windows' logs must agree.
#include "platform/platform.h"
#include "shell/inputrecording.h"
#include "support/privatedesktop.h"
#include "support/scriptharness.h"
#include "support/targetwindow.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace {

const char* const kTitle = "Rvx recording target";

void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

// What reached the window, without the releases (the language releases a combination's keys in the order
// written, where a hand releases them in reverse) and without focus reports.
QStringList effects(TargetWindow& target) {
    QStringList kept;
    for (const QString& line : target.lines())
        if (!line.startsWith(QLatin1String("release")) && line != QLatin1String("active")) kept << line;
    return kept;
}

// Lets the queued events of the recording arrive.
void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

class RecordingOnX11 : public QObject {
    Q_OBJECT
private slots:
    void recordedScriptReplaysTheSameInput() {
        std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
        QWidget own; // a window of the recording program: input to it is not recorded
        own.setWindowTitle(QStringLiteral("own window"));
        own.setGeometry(40, 700, 200, 120);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own, 20000));

        QStringList lines;
        QStringList first;
        {
            TargetWindow target{QString::fromLatin1(kTitle)};
            QVERIFY(target.start());
            InputRecording recording(*desktop);
            QString error;
            QVERIFY2(recording.start(error), qPrintable(error));
            settle(200);
            xdotool({"mousemove", "--sync", "500", "450", "click", "1"});
            QVERIFY(target.waitFor("click 1", 15000, true));
            xdotool({"type", "--delay", "30", "ab"});
            xdotool({"key", "shift+c", "BackSpace", "BackSpace"});
            QVERIFY(target.waitFor("text a"));
            xdotool({"mousemove", "--sync", "120", "760", "click", "1"}); // the own window
            settle(300);
            xdotool({"mousemove", "--sync", "540", "470", "click", "--repeat", "2", "--delay", "80", "1"});
            QVERIFY(target.waitFor("doubleclick 1"));
            xdotool({"mousemove", "--sync", "520", "400", "mousedown", "3", "mouseup", "3"});
            QVERIFY(target.waitFor("click 2", 15000, true));
            settle(300);
            RecordingOptions options;
            options.pauseThresholdMs = 60000; // the replay need not wait as xdotool did
            lines = recording.stop(options);
            first = effects(target);
        }
        qInfo().noquote() << "recorded:" << lines.join(QLatin1String("; ")) << "\nfirst window saw:" << first;
        QVERIFY2(!lines.join('\n').contains("120,760"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("keyboard(\"shift+c\")") && lines.contains("keyboard(\"backspace*2\")") &&
                     lines.contains("mouse(\"leftdoubleclick\")"),
                 qPrintable(lines.join('\n')));

        QTemporaryDir dir;
        const QString script = WriteFile(dir.path(), "recorded.rvx", lines.join('\n').toUtf8());
        TargetWindow fresh{QString::fromLatin1(kTitle)};
        QVERIFY(fresh.start());
        fresh.clear();
        const ConsoleResult run = RunConsole(script);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(fresh.waitFor("click 2", 15000, true));
        QCOMPARE(effects(fresh), first);
    }
};

int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    RecordingOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordingx11.moc"
