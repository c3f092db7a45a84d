// The window's hotkeys on a real X server: pressed with XTest (xdotool) while another program's window has
// the focus, they reach the program and start or stop runs.
#include "platform/platform.h"
#include "runtime/startupvalues.h"
#include "shell/mainwindow.h"
#include "support/privatedesktop.h"
#include "support/processes.h"
#include "support/targetwindow.h"
#include "support/windowsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <csignal>
#include <memory>
#include <ui_mainwindow.h>

// Runs a MainWindow in the test process with another program's window beside it, and sends key
// events through the X server to check the window's hotkeys while that other window has the focus.
// initTestCase builds both once and the tests share them, so init waits for an unfinished run and
// clears the output pane before each test. A test sets up a script, presses a hotkey and polls the
// window with QTRY macros, since the key and the run's results arrive through the event loop. The
// executable can also act as the target window: main branches off for that first.
class HotkeysOnX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void runFromAnotherProgram();
    void stopFromAnotherProgram();
    void stopDuringACommand();
    void showWindowFromAnotherProgram();

private:
    Ui::MainWindow& form() { return *window_->form(); }
    QString printed() { return form().tEdt_Printf->toPlainText(); }
    void pressInTarget(const QString& keys);

    QTemporaryDir dir_;
    // Declared before window_, which is built on it: members are destroyed in reverse order, so
    // the window goes before the desktop it uses.
    std::unique_ptr<platform::Platform> desktop_ = platform::createPlatform();
    std::unique_ptr<MainWindow> window_;
    TargetWindow target_{QStringLiteral("Rvx hotkey target")};
    QString targetId_;
};

void HotkeysOnX11::initTestCase() {
    StartupValues start;
    start.programPath = dir_.path() + "/rendavoxil";
    start.programDirectory = dir_.path() + "/";
    start.settingsFilePath = start.programDirectory + "Rendavoxil.rvs";
    // Set before the window is constructed, so that what it reads or writes by these paths stays
    // in the temporary folder.
    setStartupValues(start);
    window_ = std::make_unique<MainWindow>(*desktop_);
    window_->instructionThread().setStartDelay(0);
    QVERIFY(target_.start());
    // value(0) gives an empty string when the search finds nothing, and the check below turns that
    // into a failure.
    targetId_ = SearchWindows({"--name", "^Rvx hotkey target$"}).value(0);
    QVERIFY(!targetId_.isEmpty());
}

void HotkeysOnX11::cleanupTestCase() {
    window_.reset();
}

void HotkeysOnX11::init() {
    // A run left by the previous test could still print after the pane is cleared, so its thread
    // must have ended first.
    QTRY_VERIFY(!window_->instructionThread().isRunning());
    form().tEdt_Printf->clear();
}

// Gives the target the focus before the key is sent, so the key can reach the program only as a
// global hotkey, not as ordinary input to its own window.
void HotkeysOnX11::pressInTarget(const QString& keys) {
    QVERIFY(FocusWindow(targetId_));
    Xdotool({"key", keys});
}

void HotkeysOnX11::runFromAnotherProgram() {
    form().tEdt_ExecuteText->setPlainText("printf(\"by ctrl e\")");
    pressInTarget("ctrl+e");
    QTRY_COMPARE(printed(), QString("by ctrl e\n"));
    // The output appears before the run is over. The next hotkey must find the program idle, and
    // the enabled button is the sign of that.
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());

    // The clipboard holds the statement inside an extra pair of quotes. The output expected below
    // shows that the outer pair is taken off before the run.
    QApplication::clipboard()->setText("\"printf(\"by ctrl w\")\"");
    pressInTarget("ctrl+w");
    QTRY_COMPARE(printed(), QString("by ctrl w\n"));
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());

    const QString script = dir_.filePath("five.rvx");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("printf(\"by ctrl 5\")");
    file.close();
    form().lEdt_KeyToPerform_5->setText(script);
    form().cBox_KeyToPerform_5->click();
    pressInTarget("ctrl+5");
    QTRY_COMPARE(printed(), QString("by ctrl 5\n"));
    QVERIFY(!target_.lines().contains("press 35")); // the key went to the program, not the focused window
}

void HotkeysOnX11::stopFromAnotherProgram() {
    // A million key presses last far longer than the test, so the run cannot end by itself before
    // the stop key is sent.
    form().tEdt_ExecuteText->setPlainText("keyboard(\"f12*1000000\")");
    pressInTarget("ctrl+e");
    QTRY_VERIFY(window_->instructionThread().isRunning());
    QTRY_VERIFY(target_.lines().contains("press ffc9")); // F12 arrives in the focused window
    // The target still has the focus from pressInTarget, so the key can be sent directly.
    Xdotool({"key", "ctrl+q"});
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled()); // once the run has ended
    QVERIFY(!window_->instructionThread().isRunning());
}

// The stop ends the wait for the command, not the command: it may be a program the user works in.
void HotkeysOnX11::stopDuringACommand() {
    // The duration doubles as the text by which the sleep process is found among the running ones.
    const SleepCommand command = UniqueSleepCommand();
    form().tEdt_ExecuteText->setPlainText(QStringLiteral("cmd(\"%1\")\nprintf(\"after\")").arg(command.line()));
    pressInTarget("ctrl+e");
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMentioning(command.duration).isEmpty(), 10000);
    Xdotool({"key", "ctrl+q"});
    QTRY_VERIFY_WITH_TIMEOUT(form().pBtn_ExecuteInstruction->isEnabled(), 3000);
    // Looked up as soon as the run has ended, and killed before the checks: a failing check
    // returns at once and would leave the process running.
    const QList<qint64> left = ProcessesMentioning(command.duration);
    SignalAll(left, SIGKILL);
    QVERIFY(!window_->instructionThread().isRunning());
    // Nothing was printed, so the statement after the command did not run.
    QCOMPARE(printed(), QString());
    QVERIFY2(!left.isEmpty(), "the command was ended with the run");
}

void HotkeysOnX11::showWindowFromAnotherProgram() {
    // Hidden in the tray, and shown but behind the focused window.
    for (bool hidden : {true, false}) {
        // The second pass starts with the window still shown from the first; pressInTarget then
        // moves the focus away from it.
        if (hidden) window_->hide();
        pressInTarget("ctrl+k");
        QTRY_VERIFY(window_->isVisible());
        QTRY_VERIFY(window_->isActiveWindow());
        // QCOMPARE needs both sides to have the same type, hence the cast to QWidget*.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form().lEdt_RunRbFile));
    }
}

int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    // Must come before the QApplication, which connects to the display when it is constructed.
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    HotkeysOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeysx11.moc"
