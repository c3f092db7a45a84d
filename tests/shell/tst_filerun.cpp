// Opening a script file with the program (the real binary on the test display): the file runs without a
// window; an error is shown once in a box, and the program ends when the run or the box ends.
#include "support/privatedesktop.h"
#include "support/processes.h"
#include "support/windowsearch.h"
#include "support/xclipboard.h"
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return file.fileName();
}

// Windows of that title belonging to the process (other tests may show boxes of the same title).
QStringList windowsNamed(qint64 pid, const QString& title) {
    return SearchWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                          QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
}

// The windows of the process that are mapped on the screen.
QStringList mappedWindows(qint64 pid) {
    return SearchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
}

// The first window of that title the process maps within 30 s; empty when none appears. A search can miss
// while other tests create and destroy windows on the same display: it is repeated.
QString waitForWindow(qint64 pid, const QString& title) {
    for (int waited = 0; waited < 30000; waited += 100) {
        const QStringList found = windowsNamed(pid, title);
        for (const QString& window : found)
            if (mappedWindows(pid).contains(window)) return window;
        QTest::qWait(100);
    }
    return QString();
}

QString windowProperty(const QString& window, const QString& property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-notype"), QStringLiteral("-id"), window, property});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

// Through the X server's input (XTest), as a user types: a key sent to a window that goes away while it is
// down would stay pressed and answer every box after it.
void typeInto(const QString& window, const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                                  QStringLiteral("type"), keys});
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

} // namespace

class FileRunTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;
    void start(QProcess& program, const QString& script) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDAVOXIL_HOME"), home_.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RENDAVOXIL_BINARY), {script});
        QVERIFY(program.waitForStarted());
    }

private slots:
    void clipboardOutlivesTheRun_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("file run") << QStringList();
        QTest::newRow("console run") << QStringList{QStringLiteral("--console")};
    }

    void clipboardOutlivesTheRun() {
        QFETCH(QStringList, options);
        // A runtime folder of its own, where the hand-over file goes: holders of other tests lie elsewhere.
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDAVOXIL_HOME"), home_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RENDAVOXIL_BINARY),
                      options << write(home_, QStringLiteral("clip.rvx"), "clipboard(\"kept 文本\")"));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(ClipboardText(), QStringLiteral("kept 文本"));
        QCOMPARE(ClipboardHolderFiles(runtime.path()).size(), 1);

        // Another program takes the clipboard: nothing is left behind.
        QProcess other;
        other.start(QStringLiteral("xclip"),
                    {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        other.write("other");
        other.closeWriteChannel();
        QTRY_COMPARE(ClipboardText(), QStringLiteral("other"));
        QTRY_COMPARE(ClipboardHolderFiles(runtime.path()).size(), 0);
        other.kill();
        other.waitForFinished();
    }

    void everyStartMakesTheProgramFolders_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("file run") << QStringList();
        QTest::newRow("console run") << QStringList{QStringLiteral("--console")};
    }

    void everyStartMakesTheProgramFolders() {
        // A script run in a program folder of its own finds the folders the window would have made: getbmpchar
        // has its glyph library.
        QFETCH(QStringList, options);
        QTemporaryDir fresh, scripts;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDAVOXIL_HOME"), fresh.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RENDAVOXIL_BINARY),
                      options << write(scripts, QStringLiteral("a.rvx"), "printf(1)"));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        for (const char* folder : {"RVXFiles", "BmpLibrary"})
            QVERIFY2(QFileInfo(fresh.filePath(QLatin1String(folder))).isDir(), folder);
    }

    void runsAndEndsQuietly() {
        QProcess program;
        start(program, write(home_, QStringLiteral("ok.rvx"), "printf(\"done\")"));
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    void dialogsStandAlone() {
        // A script opened from the file manager asks its questions in boxes of their own: no window of the
        // program is mapped beside them, and they carry the program's icon.
        QProcess program;
        start(program, write(home_, QStringLiteral("ask.rvx"),
                             "int r = message(\"继续吗？\",\"是\",\"否\")\r\nstring s = input(\"名字?\")\r\n"
                             "filewrite(\"" +
                                 home_.filePath("answers.txt").toUtf8() + "\",r+\" \"+s,\"utf8\")"));
        for (const QString& title : {QStringLiteral("Message:"), QStringLiteral("Input:")}) {
            const QString box = waitForWindow(program.processId(), title);
            QVERIFY2(!box.isEmpty(), qPrintable(title));
            QTest::qWait(300); // anything else the run would show has been mapped by now
            QCOMPARE(mappedWindows(program.processId()), QStringList{box});
            QVERIFY2(windowProperty(box, QStringLiteral("_NET_WM_ICON")).contains(QStringLiteral("Icon (")),
                     qPrintable(windowProperty(box, QStringLiteral("_NET_WM_ICON"))));
            // Once answered the box is unmapped; a key sent after that would reach the next box.
            for (int attempt = 0; attempt < 20 && mappedWindows(program.processId()).contains(box); ++attempt) {
                typeInto(box, title == QLatin1String("Input:") ? QStringLiteral("abc") : QString());
                QTest::qWait(300);
            }
        }
        QVERIFY(program.state() == QProcess::NotRunning || program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QFile answers(home_.filePath(QStringLiteral("answers.txt")));
        QVERIFY(answers.open(QIODevice::ReadOnly));
        QCOMPARE(answers.readAll(), QByteArray("0 abc"));
    }

    // Ctrl+T ends the run while a command runs, and leaves the command running.
    void stopKeyEndsTheRunDuringACommand() {
        const SleepCommand command = UniqueSleepCommand();
        QProcess program;
        start(program, write(home_, QStringLiteral("wait.rvx"),
                             QStringLiteral("cmd(\"%1\")\nprintf(\"after\")").arg(command.line()).toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMentioning(command.duration).isEmpty(), 20000);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+t")});
        const bool ended = program.waitForFinished(3000);
        const QList<qint64> left = ProcessesMentioning(command.duration);
        SignalAll(left, SIGKILL);
        QVERIFY2(ended, "the run waited for the command");
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!left.isEmpty(), "the command was ended with the run");
    }

    void errorShowsOneBoxThenEnds() {
        QProcess program;
        start(program, write(home_, QStringLiteral("bad.rvx"), "printf(\"a\")\r\nno such statement\r\nalso wrong"));
        // A search can miss while other tests create and destroy windows on the same display: poll.
        QStringList boxes;
        for (int waited = 0; boxes.isEmpty() && waited < 30000; waited += 100) {
            QTest::qWait(100);
            boxes = windowsNamed(program.processId(), QStringLiteral("注意："));
        }
        QVERIFY(!boxes.isEmpty());
        QTest::qWait(300);
        QVERIFY(program.state() == QProcess::Running); // waiting for the box
        // Sent to the box itself, never to whatever has the focus (other tests share the display).
        for (int attempt = 0; attempt < 20 && program.state() == QProcess::Running; ++attempt) {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                                          boxes.first(), QStringLiteral("Return")});
            program.waitForFinished(1000);
        }
        QCOMPARE(program.state(), QProcess::NotRunning);
        QCOMPARE(program.exitCode(), 0);
    }
};

// Real windows of other tests on a shared display could take the focus or a key meant for them.
RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(FileRunTest)
#include "tst_filerun.moc"
