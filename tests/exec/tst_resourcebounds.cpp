// A thousand runs in one process on the real desktop leave nothing behind: no thread, no file descriptor
// (X connections, sockets and files among them) and no child process more than before, whatever the runs did:
// screen grabs and searches, requests, files, commands, line errors, stops. Runs with a spreadsheet office
// (fewer: each starts one) leave no office process either.
#include "builtins/excel/automationobject.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/x11/x11platform.h"
#include "support/processes.h"
#include "support/scriptharness.h"
#include "support/testserver.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <atomic>
#include <unistd.h>

namespace {

struct Counts {
    int threads = 0;
    int descriptors = 0;
    int children = 0; // zombies too
};

// What the runs left a moment ago settles first: children that a command left are reaped, and what runs on
// Qt's global pool (the removal of an ended office's profile folder) ends, with the pool's idle threads.
Counts countsOnceSettled() {
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(200);
    Counts c;
    c.threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    c.descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
    const QByteArray self = QByteArray::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self) ++c.children;
    }
    return c;
}

QString describe(const Counts& c) {
    return QStringLiteral("%1 threads, %2 descriptors, %3 children").arg(c.threads).arg(c.descriptors).arg(c.children);
}

} // namespace

class ResourceBounds : public QObject {
    Q_OBJECT
private slots:
    void thousandRunsLeakNothing();
    void officeRunsLeakNothing();
};

void ResourceBounds::thousandRunsLeakNothing() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (tools/with-desktop.sh)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    QVERIFY(picture.save(dir.filePath(QStringLiteral("p.png"))));
    TestServer server(answering("HTTP/1.0 200 OK\r\n\r\nanswer"));
    TestServer silent(neverAnswering());
    const QString d = dir.path();
    const QStringList scripts{
        QStringLiteral("captrue(0, 0, 99, 99, \"%1/c.bmp\")\nint r = recognise(\"%1/p.png\")").arg(d),
        QStringLiteral("string s = get(\"%1\", \"/\")\nprintf(s)").arg(server.host()),
        QStringLiteral("filewrite(\"%1/f.txt\", \"a,1\", \"utf8\")\nint n = csvdelete(\"%1/f.txt\", 1, \"a\")\n"
                       "string t = fileread(\"%1/f.txt\")")
            .arg(d),
        QStringLiteral("cmd(\"true\")"),
        QStringLiteral("int x = 1 / 0"),
        QStringLiteral("msleep(1)\nint y = unknownfunction(2)"),
    };
    platform::x11::X11Platform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    const auto runAll = [&](int rounds) {
        for (int i = 0; i < rounds; ++i)
            for (const QString& script : scripts) {
                thread.prepareRun(PrepareInstructions(script));
                thread.runHere();
            }
    };
    const auto stopDuringRequest = [&] {
        thread.prepareRun(PrepareInstructions(QStringLiteral("string s = get(\"%1\", \"/\")").arg(silent.host())));
        thread.start();
        QTest::qWait(30);
        thread.requestStop();
        QVERIFY(thread.wait(10000));
    };
    runAll(3); // what the first runs make once (caches, the X connection's own threads) stays
    stopDuringRequest();
    const Counts before = countsOnceSettled();
    const int rounds = 1000 / scripts.size();
    runAll(rounds);
    for (int i = 0; i < 20; ++i)
        stopDuringRequest();
    const Counts after = countsOnceSettled();
    QVERIFY2(after.threads <= before.threads && after.descriptors <= before.descriptors &&
                 after.children <= before.children,
             qPrintable(QStringLiteral("before: %1; after: %2").arg(describe(before), describe(after))));
}

void ResourceBounds::officeRunsLeakNothing() {
    if (!AutomationServerBuilt()) QSKIP("built without spreadsheets");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("TMPDIR", QFile::encodeName(dir.path())); // the offices keep their profiles here
    const QString officeMarker = dir.path() + QStringLiteral("/rendavoxil-office-");
    const QString open = QStringLiteral("excelcall(\"invisible\")\nwb1(\"add\")\nwb1cellset(1,1,1,\"Value\",7)\n");
    const QStringList scripts{
        open,
        open + QStringLiteral("printf(excelquit())"),
        open + QStringLiteral("int x = 1 / 0"),
    };
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    const auto runAll = [&] {
        for (const QString& script : scripts) {
            thread.prepareRun(PrepareInstructions(script));
            thread.runHere();
        }
        // and one stopped in the middle of its calls
        thread.prepareRun(PrepareInstructions(
            open + QStringLiteral("printf(\"up\")\nagain: wb1cellset(1,1,1,\"Value\",7)\ngoto again")));
        std::atomic<bool> up{false};
        const QMetaObject::Connection printed = connect(
            &thread, &QInstructionThread::Signal_Printf, this, [&] { up = true; }, Qt::DirectConnection);
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(up, 60000);
        disconnect(printed);
        QTest::qWait(100);
        thread.requestStop();
        QVERIFY(thread.wait(10000));
    };
    runAll(); // the office runtime of the program, started once, stays
    const Counts before = countsOnceSettled();
    for (int i = 0; i < 3; ++i)
        runAll();
    const Counts after = countsOnceSettled();
    QVERIFY2(ProcessesMentioning(officeMarker).isEmpty(), "an office outlived its run");
    QVERIFY2(QDir(dir.path()).entryList({QStringLiteral("rendavoxil-office-*")}, QDir::Dirs).isEmpty(),
             "a profile folder outlived its office");
    QVERIFY2(after.threads <= before.threads && after.descriptors <= before.descriptors &&
                 after.children <= before.children,
             qPrintable(QStringLiteral("before: %1; after: %2").arg(describe(before), describe(after))));
    qunsetenv("TMPDIR");
}

QTEST_GUILESS_MAIN(ResourceBounds)
#include "tst_resourcebounds.moc"
