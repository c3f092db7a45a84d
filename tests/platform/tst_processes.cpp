// Processes by executable name from /proc: counting, ending the first one, exact letter case, and names
// longer than the kernel's 15-byte command name.
#include "platform/x11/x11platform.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class Processes : public QObject {
    Q_OBJECT
private slots:
    void countAndTerminate_data();
    void countAndTerminate();
    void noMatch();
};

void Processes::countAndTerminate_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("short name") << QStringLiteral("rvxsl%1").arg(QCoreApplication::applicationPid());
    QTest::newRow("name beyond comm")
        << QStringLiteral("rvx_sleeper_with_long_name_%1").arg(QCoreApplication::applicationPid());
}

void Processes::countAndTerminate() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString copy = dir.filePath(name);
    QVERIFY(QFile::copy("/bin/sleep", copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    std::vector<std::unique_ptr<QProcess>> sleepers;
    for (int i = 0; i < 2; ++i) {
        sleepers.push_back(std::make_unique<QProcess>());
        sleepers.back()->start(copy, {"30"});
        QVERIFY(sleepers.back()->waitForStarted());
    }
    platform::x11::X11Platform desktop;
    const std::string exe = name.toStdString();
    QCOMPARE(desktop.processes().countProcessesByName(exe), 2);
    // The kernel keeps only the first 15 bytes of a name: they alone do not name the longer program.
    if (exe.size() > 15) QCOMPARE(desktop.processes().countProcessesByName(exe.substr(0, 15)), 0);
    std::string upper = exe;
    upper[0] = 'R';
    QCOMPARE(desktop.processes().countProcessesByName(upper), 0);
    QCOMPARE(desktop.processes().terminateProcessByName(upper, false), 0);

    QCOMPARE(desktop.processes().terminateProcessByName(exe, false), 1);
    // The first in the listing (the older process) goes; the other one lives on.
    QVERIFY(sleepers[0]->waitForFinished(5000));
    QCOMPARE(sleepers[1]->state(), QProcess::Running);
    QCOMPARE(desktop.processes().countProcessesByName(exe), 1);
    QCOMPARE(desktop.processes().terminateProcessByName(exe, false), 1);
    QVERIFY(sleepers[1]->waitForFinished(5000));
    QCOMPARE(desktop.processes().countProcessesByName(exe), 0);
}

void Processes::noMatch() {
    platform::x11::X11Platform desktop;
    QCOMPARE(desktop.processes().countProcessesByName(""), 0);
    QCOMPARE(desktop.processes().terminateProcessByName("", false), 0);
    QCOMPARE(desktop.processes().terminateProcessByName("no-such-program-anywhere", false), 0);
    // The calling process can be left out.
    const std::string self = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    QVERIFY(desktop.processes().countProcessesByName(self) >= 1);
    QCOMPARE(desktop.processes().terminateProcessByName(self, true), 0);
}

QTEST_GUILESS_MAIN(Processes)
#include "tst_processes.moc"
