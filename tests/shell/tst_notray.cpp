// The program on a desktop without a notification area (the real binary, openbox, no tray host): closing the
// window ends it, an autorun start is minimised into the taskbar, and a tray host that comes later gives the
// usual behaviour back.
#include "support/privatedesktop.h"
#include "support/windowsearch.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTitle = QStringLiteral("澜岫桌面编程1.0");

QStringList programWindows(qint64 pid, bool mappedOnly) {
    QStringList criteria{QStringLiteral("--pid"), QString::number(pid)};
    if (mappedOnly) criteria.prepend(QStringLiteral("--onlyvisible"));
    return SearchWindows(criteria);
}

QString mainWindow(qint64 pid) {
    const QStringList found = SearchWindows({QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid),
                                             QStringLiteral("--name"), QLatin1Char('^') + kTitle + QLatin1Char('$')});
    return found.isEmpty() ? QString() : found.first();
}

QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window manager's close (the title bar's button, Alt+F4), pressed as a user does.
void closeWithWindowManager(const QString& window) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                                                  QStringLiteral("key"), QStringLiteral("alt+F4")});
}

} // namespace

class NoTrayTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir home_;

    void start(QProcess& program, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RENDAVOXIL_HOME"), home_.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(RENDAVOXIL_BINARY), arguments);
        QVERIFY(program.waitForStarted());
    }

    // The main window once it is mapped (or, iconic, in the window manager's list); empty after 30 s.
    static QString waitForMainWindow(const QProcess& program, bool mapped) {
        for (int waited = 0; waited < 30000; waited += 100) {
            const QString window = mainWindow(program.processId());
            if (!window.isEmpty() && (!mapped || programWindows(program.processId(), true).contains(window)))
                return window;
            QTest::qWait(100);
        }
        return QString();
    }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(home_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void cleanup() { QFile::remove(home_.filePath(QStringLiteral("Rendavoxil.rvs"))); }

    void closingEndsTheProgram_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("idle") << false;
        QTest::newRow("while a script runs") << true;
    }

    void closingEndsTheProgram() {
        // Hidden, the window could not be found again: closing it ends the program, and a run with it.
        QFETCH(bool, running);
        if (running) {
            writeFile(QStringLiteral("long.rvx"), "msleep(600000)");
            writeFile(QStringLiteral("Rendavoxil.rvs"),
                      "executeAtOnce=y\r\nExcAtOncePath=" + home_.filePath(QStringLiteral("long.rvx")).toUtf8() +
                          "\r\n");
        }
        QProcess program;
        start(program, {});
        const QString window = waitForMainWindow(program, true);
        QVERIFY(!window.isEmpty());
        // On a loaded machine the window manager may take the key before the window is ready for it: press
        // again while the program lives on, as a user would.
        bool ended = false;
        for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
            closeWithWindowManager(window);
            ended = program.state() == QProcess::NotRunning || program.waitForFinished(2000);
        }
        QVERIFY2(ended, "the program lives on without a way back to its window");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void autorunStartsMinimised() {
        QProcess program;
        start(program, {QStringLiteral("-autorun")});
        QString window = waitForMainWindow(program, false);
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            output(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")})
                .contains(QStringLiteral("Iconic")),
            20000);
        // The taskbar lists the windows the window manager manages.
        const QString managed =
            output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        QVERIFY2(managed.contains(QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16)), qPrintable(managed));
        program.kill();
        program.waitForFinished(10000);
    }

    void trayThatComesLaterKeepsTheProgram() {
        QProcess program;
        start(program, {});
        const QString window = waitForMainWindow(program, true);
        QVERIFY(!window.isEmpty());
        QProcess tray;
        tray.start(QStringLiteral("trayer"),
                   {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                    QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                    QStringLiteral("120"), QStringLiteral("--height"), QStringLiteral("24")});
        QVERIFY(tray.waitForStarted());
        // The icon comes into the new tray: a second window of the program, mapped inside the tray host.
        QTRY_COMPARE_WITH_TIMEOUT(programWindows(program.processId(), true).size(), 2, 20000);
        closeWithWindowManager(window);
        QTRY_VERIFY_WITH_TIMEOUT(!programWindows(program.processId(), true).contains(window), 20000);
        QTest::qWait(500);
        QCOMPARE(program.state(), QProcess::Running); // hidden in the tray, as with a tray from the start
        program.kill();
        program.waitForFinished(10000);
        tray.kill();
        tray.waitForFinished(10000);
    }
};

RVX_TEST_MAIN_ON_PRIVATE_DESKTOP_WITHOUT_TRAY(NoTrayTest)
#include "tst_notray.moc"
