// A hotkey the user moves on a real X server: another program holds Ctrl+E, the window says so on its settings
// page and in its status line; the user gives the run Ctrl+Alt+R in the page's editor (clicked and typed with
// xdotool), which then runs the editor's script from the other program's window, while Ctrl+E still goes to the
// program that holds it.
#include "platform/platform.h"
#include "runtime/startupvalues.h"
#include "shell/mainwindow.h"
#include "support/privatedesktop.h"
#include "support/targetwindow.h"
#include "support/windowsearch.h"

#include <QApplication>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <memory>
#include <ui_mainwindow.h>

class HotkeyChoiceOnX11 : public QObject {
    Q_OBJECT
private slots:
    void runKeyMovesAwayFromAHeldOne();
};

void HotkeyChoiceOnX11::runKeyMovesAwayFromAHeldOne() {
    TargetWindow holder(QStringLiteral("Rvx key holder"), 'E');
    QVERIFY(holder.start());
    QVERIFY(holder.waitFor("held"));
    const QString holderId = SearchWindows({"--name", "^Rvx key holder$"}).value(0);

    QTemporaryDir dir;
    StartupValues start;
    start.programPath = dir.path() + "/rendavoxil";
    start.programDirectory = dir.path() + "/";
    start.settingsFilePath = start.programDirectory + "Rendavoxil.rvs";
    setStartupValues(start);
    const std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
    MainWindow window(*desktop);
    window.instructionThread().setStartDelay(0);
    Ui::MainWindow& form = *window.form();
    QTRY_VERIFY2(form.lb_ShowDisposingFile->text().contains("Ctrl+E(执行编辑栏中的指令) 已被其他程序占用"),
                 qPrintable(form.lb_ShowDisposingFile->text()));

    // On the settings page, as a user: the tab, the run's editor, the new keys.
    form.tabWidget->setCurrentIndex(1);
    auto* problems = window.findChild<QLabel*>("lb_HotkeyProblems");
    QVERIFY2(problems->text().contains("Ctrl+E(执行编辑栏中的指令)：已被其他程序占用"), qPrintable(problems->text()));
    const QString windowId = QString::number(window.winId());
    QVERIFY(FocusWindow(windowId));
    auto* runEditor = window.findChild<QKeySequenceEdit*>("kEdt_HotkeyRun");
    const QPoint centre = runEditor->mapToGlobal(runEditor->rect().center());
    Xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    Xdotool({"click", "1"});
    QTRY_VERIFY(runEditor->hasFocus());
    Xdotool({"key", "ctrl+alt+r"});
    QTRY_COMPARE(runEditor->keySequence(), QKeySequence("Ctrl+Alt+R"));
    QTRY_COMPARE(problems->text(), QString());
    QFile settings(start.settingsFilePath);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("HotkeyRun=Ctrl+Alt+R\r\n"));

    // From the other program's window: the new keys run the script, Ctrl+E is the other program's.
    form.tEdt_ExecuteText->setPlainText("printf(\"by ctrl alt r\")");
    QVERIFY(FocusWindow(holderId));
    Xdotool({"key", "ctrl+alt+r"});
    QTRY_COMPARE(form.tEdt_Printf->toPlainText(), QString("by ctrl alt r\n"));
    QTRY_VERIFY(form.pBtn_ExecuteInstruction->isEnabled());
    holder.clear();
    Xdotool({"key", "ctrl+e"});
    QVERIFY(holder.waitFor("hotkey"));
    QTest::qWait(300);
    QCOMPARE(form.tEdt_Printf->toPlainText(), QString("by ctrl alt r\n")); // no second run
}

int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    HotkeyChoiceOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeychoicex11.moc"
