// The office process behind the spreadsheet forms: one per run, gone when the run ends, when excelquit
// ends it and when the program is killed; an office that does not start, crashes or hangs ends the form
// with a line error, never with a hang. Runs the real program on script files, each with a temporary
// folder of its own so that its office can be told from others.
#include "builtins/excel/automationobject.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"
#include "support/privatedesktop.h"
#include "support/processes.h"
#include "support/scriptharness.h"
#include "support/scriptprocess.h"
#include "support/windowsearch.h"
#include "support/xlsxfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

bool noneLeftWithin(const QString& marker, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!ProcessesMentioning(marker).isEmpty()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(50);
    }
    return true;
}

QString fakeOffice(const QString& folder, const QByteArray& body) {
    const QString path = WriteFile(folder, "fake-office", "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

} // namespace

class OfficeProcess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void officeLivesAsLongAsItsRun();
    void killedProgramTakesItsOfficeAlong();
    void staleProfilesAreSweptLiveOnesKept();
    void officeThatNeverAnswersFailsInItsTimeLimit();
    void officeThatEndsAtOnceFails();
    void officeThatCrashesEndsTheRunWithALineError();
    void officeThatHangsEndsTheRunWithALineError();
    void stopRequestEndsAHungCall();
    void visibleModeShowsTheWorkbookOnTheDesktop();

private:
    QString folder(const QString& name) { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

void OfficeProcess::initTestCase() {
    if (!AutomationServerBuilt()) QSKIP("built without the spreadsheet server");
    QVERIFY(dir_.isValid());
}

void OfficeProcess::officeLivesAsLongAsItsRun() {
    ScriptProcess run(folder("lives"), R"(excelcall("invisible")
printf("started")
msleep(1000)
printf(excelquit())
msleep(1000)
excelcall("invisible")
wb1("add")
printf("again")
msleep(1000)
)");
    QVERIFY(run.waitForLine("started"));
    QVERIFY(!ProcessesMentioning(run.marker()).isEmpty());
    QVERIFY(run.waitForLine("1")); // excelquit ends the office at once
    QVERIFY(ProcessesMentioning(run.marker()).isEmpty());
    QVERIFY(run.waitForLine("again"));
    QVERIFY(!ProcessesMentioning(run.marker()).isEmpty());
    const ConsoleResult result = run.finish();
    QCOMPARE(result.exitCode, 0);
    QVERIFY(ProcessesMentioning(run.marker()).isEmpty()); // the end of the run ended the second one
    // Neither the profile folders nor the office's own temporary folders are left behind.
    const QStringList left =
        QDir(folder("lives") + "/tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
}

// The profile of a program that was killed is swept by the next program's office; the profile of an office that
// still works is not.
void OfficeProcess::staleProfilesAreSweptLiveOnesKept() {
    const QString tmp = folder("sweep") + "/tmp";
    const auto profiles = [&tmp] { return QDir(tmp).entryList({"rendavoxil-office-*"}, QDir::Dirs); };
    ScriptProcess killed(folder("sweep"), "excelcall(\"invisible\")\nprintf(\"up\")\nmsleep(60000)\n");
    QVERIFY(killed.waitForLine("up"));
    killed.process().kill();
    QVERIFY(killed.process().waitForFinished(5000));
    QVERIFY(noneLeftWithin(killed.marker(), 5000));
    const QStringList stale = profiles();
    QCOMPARE(stale.size(), 1);

    // The working office goes on only once the next program has swept: after a fixed pause it could end first on
    // a slow machine, and then no live profile would be there to keep.
    const QString go = folder("sweep") + "/go";
    ScriptProcess working(folder("sweep"), QString(R"(excelcall("invisible")
printf("up")
while(isfile("%1")==0)
{
msleep(50)
}
wb1("add")
int set = wb1cellset(1,1,1,"Value","kept")
printf(wb1cellget(1,1,1,"Value"))
)")
                                               .arg(go));
    QVERIFY(working.waitForLine("up"));
    ScriptProcess next(folder("sweep"), "excelcall(\"invisible\")\nprintf(\"done\")\n");
    const ConsoleResult swept = next.finish();
    QCOMPARE(swept.exitCode, 0);
    QVERIFY2(!profiles().contains(stale.first()), "the killed program's profile was not swept");
    QCOMPARE(profiles().size(), 1); // the working office's
    QFile goFile(go);
    QVERIFY(goFile.open(QIODevice::WriteOnly));
    goFile.close();
    const ConsoleResult worked = working.finish();
    QCOMPARE(worked.out, QString("up\nkept\n"));
    QCOMPARE(worked.exitCode, 0);
    QVERIFY(profiles().isEmpty());
}

void OfficeProcess::killedProgramTakesItsOfficeAlong() {
    ScriptProcess run(folder("killed"), "excelcall(\"invisible\")\nprintf(\"up\")\nmsleep(60000)\n");
    QVERIFY(run.waitForLine("up"));
    QVERIFY(!ProcessesMentioning(run.marker()).isEmpty());
    run.process().kill(); // SIGKILL: no end of run, no destructor
    QVERIFY(run.process().waitForFinished(5000));
    QVERIFY(noneLeftWithin(run.marker(), 5000));
}

void OfficeProcess::officeThatNeverAnswersFailsInItsTimeLimit() {
    const QString office = fakeOffice(folder("never"), "sleep 617");
    ScriptProcess run(folder("never"), "printf(excelcall(\"invisible\"))\n",
                      {{"RENDAVOXIL_OFFICE", office}, {"RENDAVOXIL_OFFICE_START_MS", "1500"}});
    const ConsoleResult result = run.finish(20000);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("第1行有误：excelcall(\"invisible\") excel调用失败")),
             qPrintable(result.err));
    QVERIFY2(run.elapsed() < 10000, "the time limit was not kept");
    QVERIFY(noneLeftWithin("sleep 617", 2000));
}

void OfficeProcess::officeThatEndsAtOnceFails() {
    const QString office = fakeOffice(folder("ends"), "exit 3");
    ScriptProcess run(folder("ends"), "printf(excelcall(\"invisible\"))\nprintf(\"not reached\")\n",
                      {{"RENDAVOXIL_OFFICE", office}});
    const ConsoleResult result = run.finish(20000);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.contains(QStringLiteral("excelcall(\"invisible\") excel调用失败")));
    QVERIFY(!result.out.contains("not reached"));
    QVERIFY2(run.elapsed() < 10000, "an office that ended was waited for");
}

void OfficeProcess::officeThatCrashesEndsTheRunWithALineError() {
    ScriptProcess run(folder("crash"), R"(excelcall("invisible")
wb1("add")
printf("up")
msleep(1000)
printf(wb1cellset(1,1,1,"Value",1))
printf("not reached")
)");
    QVERIFY(run.waitForLine("up"));
    SignalAll(ProcessesMentioning(run.marker()), SIGKILL);
    const ConsoleResult result = run.finish();
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(
        result.err.contains(QStringLiteral("第5行有误：wb1cellset(1,1,1,\"Value\",1) excel调用失败,表格程序已退出")),
        qPrintable(result.err));
    QVERIFY(!result.out.contains("not reached"));
}

void OfficeProcess::officeThatHangsEndsTheRunWithALineError() {
    ScriptProcess run(folder("hang"), R"(excelcall("invisible")
wb1("add")
printf("up")
msleep(1000)
printf(wb1cellset(1,1,1,"Value",1))
)",
                      {{"RENDAVOXIL_OFFICE_CALL_MS", "2000"}});
    QVERIFY(run.waitForLine("up"));
    const QList<qint64> office = ProcessesMentioning(run.marker());
    SignalAll(office, SIGSTOP);
    const ConsoleResult result = run.finish(30000);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("wb1cellset(1,1,1,\"Value\",1) excel调用失败,表格程序无响应")),
             qPrintable(result.err));
    QVERIFY(noneLeftWithin(run.marker(), 2000)); // a stopped office is killed all the same
}

void OfficeProcess::stopRequestEndsAHungCall() {
    const QString tmp = folder("stop");
    QDir().mkpath(tmp);
    qputenv("TMPDIR", tmp.toLocal8Bit()); // the in-process office keeps its profile here
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    std::atomic<bool> up{false};
    connect(
        &thread, &QInstructionThread::Signal_Printf, this, [&] { up = true; }, Qt::DirectConnection);
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(R"(excelcall("invisible")
wb1("add")
printf("up")
msleep(500)
wb1cellset(1,1,1,"Value",1)
)"));
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(up, 60000);
    const QString marker = tmp + "/rendavoxil-office-";
    SignalAll(ProcessesMentioning(marker), SIGSTOP);
    QTest::qWait(1500); // the cell call is under way by now, into an office that will not answer
    QElapsedTimer timer;
    timer.start();
    thread.requestStop();
    QVERIFY(thread.wait(20000));
    // The statement and the run end at once (a tenth of a second; the bound allows for a loaded machine),
    // and the silent office is killed, not waited for.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(noneLeftWithin(marker, 2000));
    qunsetenv("TMPDIR");
}

void OfficeProcess::visibleModeShowsTheWorkbookOnTheDesktop() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (tools/with-desktop.sh)");
    const QString book = folder("visible") + "/book.xlsx";
    QDir().mkpath(folder("visible"));
    QVERIFY(WriteXlsx(book, {{"Sheet1", {{"from the file"}}}}));
    // A new workbook, then a file: the file gets a window of its own, it does not replace the new workbook.
    ScriptProcess run(folder("visible"), QStringLiteral(R"(printf(excelcall("visible"))
printf(wb1("add"))
printf(wb2("open","%1"))
printf(wb1cellset(1,1,1,"Value",5))
printf("shown")
msleep(1500)
)")
                                             .arg(book));
    QVERIFY(run.waitForLine("shown"));
    QTRY_COMPARE_WITH_TIMEOUT(SearchWindows({"--onlyvisible", "--name", "LibreOffice Calc"}).size(), 2, 10000);
    QCOMPARE(run.finish().out, QStringLiteral("1\n1\n1\n1\nshown\n"));
    QVERIFY(noneLeftWithin(run.marker(), 2000));
    QTRY_VERIFY_WITH_TIMEOUT(SearchWindows({"--onlyvisible", "--name", "LibreOffice Calc"}).isEmpty(), 5000);
}

// The visible office's windows go to an X server of this test's own, away from other tests' windows.
int main(int argc, char** argv) {
    EnsurePrivateDesktop(argc, argv);
    QCoreApplication app(argc, argv);
    OfficeProcess test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_officeprocess.moc"
