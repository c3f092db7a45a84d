// The instance rule with real processes: a plain or "-autorun" start replaces the user's window instance;
// script runs (a file opened with the program, a console run) are never counted or ended. Each test has
// a runtime folder of its own, which is where the user's window instance is known.
#include "support/privatedesktop.h"
#include "support/scriptharness.h"
#include "support/windowsearch.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

struct Instance {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    bool alive() const { return process->state() == QProcess::Running; }
    bool endedNormally() const {
        return process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit &&
               process->exitCode() == 0;
    }
};

} // namespace

class InstanceRule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowStartsReplaceTheWindow();
    void scriptRunsAreNeverEnded();
    void consoleStartsWithoutAScriptAreRefused();
    void anotherCopyOfTheProgramIsReplaced();
    void replacedWindowLeavesItsUnsavedText();

private:
    Instance start(const QStringList& arguments, const QString& home = QString(),
                   const QString& program = RENDAVOXIL_BINARY);
    // Alive after a settling pause in which a replacement, if any, would have happened.
    bool survives(Instance& instance);
    static void end(std::initializer_list<Instance*> instances);

    QTemporaryDir home_;
    QTemporaryDir runtime_;
};

void InstanceRule::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server");
}

Instance InstanceRule::start(const QStringList& arguments, const QString& home, const QString& program) {
    Instance instance;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RENDAVOXIL_HOME", home.isEmpty() ? home_.path() : home);
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    instance.process->setProcessEnvironment(env);
    instance.process->start(program, arguments);
    instance.process->waitForStarted(5000);
    return instance;
}

bool InstanceRule::survives(Instance& instance) {
    instance.process->waitForFinished(2500);
    return instance.alive();
}

void InstanceRule::end(std::initializer_list<Instance*> instances) {
    for (Instance* i : instances) {
        i->process->kill();
        i->process->waitForFinished(5000);
    }
}

void InstanceRule::windowStartsReplaceTheWindow() {
    Instance first = start({});
    QVERIFY(survives(first));
    Instance second = start({});
    QVERIFY2(first.process->waitForFinished(5000), "the first window was not replaced");
    QVERIFY(survives(second));

    Instance autorun = start({"-autorun"});
    QVERIFY2(second.process->waitForFinished(5000), "an autorun start did not replace the window");
    QVERIFY(survives(autorun));

    // Letter case matters: "-AutoRun" is neither the autorun argument nor a file, and replaces nothing.
    Instance other = start({"-AutoRun"});
    QVERIFY(survives(other));
    QVERIFY(survives(autorun));
    end({&autorun, &other});
}

void InstanceRule::scriptRunsAreNeverEnded() {
    const QString log = home_.filePath("bg.log");
    const QString script = WriteFile(
        home_.path(), "bg.rvx",
        QStringLiteral("cmd(\"echo started >> %1\")\nmsleep(4000)\ncmd(\"echo finished >> %1\")\n").arg(log).toUtf8());
    QTemporaryDir elsewhere; // a console run in another program folder
    const QString consoleLog = elsewhere.filePath("console.log");
    const QString consoleScript =
        WriteFile(elsewhere.path(), "c.rvx",
                  QStringLiteral("msleep(4000)\ncmd(\"echo finished >> %1\")\n").arg(consoleLog).toUtf8());

    Instance window = start({});
    QVERIFY(survives(window));
    Instance fileRun = start({script});
    Instance consoleRun = start({"--console", consoleScript}, elsewhere.path());
    QTest::qWait(1500);
    Instance replacing = start({});
    QVERIFY2(window.process->waitForFinished(5000), "the window was not replaced");

    QVERIFY(fileRun.process->waitForFinished(15000));
    QVERIFY2(fileRun.endedNormally(), "the file run was ended");
    QVERIFY(consoleRun.process->waitForFinished(15000));
    QVERIFY2(consoleRun.endedNormally(), "the console run was ended");
    QFile written(log);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("started\nfinished\n"));
    QVERIFY(QFile::exists(consoleLog));
    QVERIFY(survives(replacing));
    end({&replacing});
}

// A console start is a script run, with or without its script: an unset variable in a shell line ("--console
// $SCRIPT") is refused like a missing file, and ends no window.
void InstanceRule::consoleStartsWithoutAScriptAreRefused() {
    Instance window = start({});
    QVERIFY(survives(window));
    for (const QStringList& arguments :
         {QStringList{"--console", ""}, QStringList{"--console"}, QStringList{"-autorun", "--console"}}) {
        Instance console = start(arguments);
        QVERIFY(console.process->waitForFinished(10000));
        QCOMPARE(console.process->exitCode(), 2);
        const QByteArray reason = console.process->readAllStandardError();
        QVERIFY2(reason.contains(arguments.contains("-autorun") ? "文件不存在" : "没有给出脚本文件"),
                 reason.constData());
    }
    QVERIFY2(survives(window), "a console start ended the window");
    end({&window});
}

// Another copy of the program (an installed one and a build folder's) is the same program: its window is replaced
// at once, so that two windows never hold the hotkeys side by side.
void InstanceRule::anotherCopyOfTheProgramIsReplaced() {
    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath("rendavoxil");
    QVERIFY(QFile::copy(RENDAVOXIL_BINARY, copy));
    Instance copied = start({}, QString(), copy);
    QVERIFY(survives(copied));
    Instance window = start({});
    QVERIFY2(copied.process->waitForFinished(10000), "the window of the other copy was not replaced");
    QVERIFY(survives(window));
    end({&window});
}

void InstanceRule::replacedWindowLeavesItsUnsavedText() {
    // Typed into the window and not saved: the start that replaces the window finds a copy and offers it.
    QTemporaryDir home;
    const QString copy = home.filePath("Rendavoxil.unsaved.rvx");
    Instance first = start({}, home.path());
    QVERIFY(survives(first));
    const QStringList windows =
        SearchWindows({"--all", "--pid", QString::number(first.process->processId()), "--name", "^澜岫桌面编程1.0$"});
    QVERIFY(!windows.isEmpty());
    // Into the editor as a user types: a click into it, then the keys.
    QProcess::execute("xdotool", {"windowactivate", "--sync", windows.first(), "mousemove", "--window", windows.first(),
                                  "300", "300", "click", "1", "type", "printf(42)"});
    for (int waited = 0; waited < 20000 && !QFile::exists(copy); waited += 100)
        QTest::qWait(100);
    QFile written(copy);
    QVERIFY2(written.open(QIODevice::ReadOnly), "no copy of the typed text");
    QVERIFY(written.readAll().endsWith("printf(42)"));
    written.close();

    Instance second = start({}, home.path());
    QVERIFY2(first.process->waitForFinished(5000), "the first window was not replaced");
    QStringList offers;
    for (int waited = 0; waited < 20000 && offers.isEmpty(); waited += 100) {
        QTest::qWait(100);
        offers = SearchWindows(
            {"--onlyvisible", "--all", "--pid", QString::number(second.process->processId()), "--name", "^提示:$"});
    }
    QVERIFY2(!offers.isEmpty(), "the copy was not offered");
    QVERIFY(QFile::exists(copy)); // kept until it is answered
    end({&second});
}

// Runs the test again on an X server of its own: its windows must not take the focus from other tests.
RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(InstanceRule)
#include "tst_instancerule.moc"
