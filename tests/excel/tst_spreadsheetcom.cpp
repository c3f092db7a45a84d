// How runs of the Windows program end with the spreadsheet program, through Rendavoxil.exe under wine against the
// spreadsheet stand-in registered there as "Excel.Application" (tests/win32/spreadsheet): from the stand-in's log,
// every workbook still open is closed without saving, every application is told to quit and every object the run
// took is let go of, whether the script ends, fails or is stopped; a server that does not answer is ended and
// the error says so, without holding up a stop; with "Excel.Application" not registered excelcall says that no
// application could start. Needs the Windows program (support/programrun.h) and RENDAVOXIL_TEST_STANDIN, the
// stand-in's program; skipped otherwise.
#include "support/programrun.h"
#include "support/scriptharness.h"
#include "support/standinfiles.h"
#include "support/windowsearch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <functional>

namespace {

bool waitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QThread::msleep(50);
    }
    return true;
}

// Stand-in processes of this machine whose environment names the log: the servers of one test's runs.
QList<qint64> standinsLoggingTo(const QString& log) {
    const QByteArray marker = "RENDAVOXIL_STANDIN_LOG=" + WinePath(log).toUtf8() + '\0';
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("spreadsheet_standin.exe")) continue;
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().contains(marker)) found.append(pid);
    }
    return found;
}

// What the log says of each server, for a failure's message.
QByteArray summary(const QMap<QString, StandinProcess>& processes) {
    QStringList lines;
    for (auto it = processes.cbegin(); it != processes.cend(); ++it)
        lines.append(QStringLiteral("server %1: %2 objects, not let go of: %3; quit %4, ended %5")
                         .arg(it.key())
                         .arg(it->objectsMade)
                         .arg(QStringList(it->unreleased.values()).join(' '))
                         .arg(it->quit)
                         .arg(it->exited));
    return lines.join('\n').toUtf8();
}

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class SpreadsheetCom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void runEnd_data();
    void runEnd();
    void stopWhileIdle();
    void stopWhileTheServerIsSilent();
    void callThatNeverReturns();
    void serverThatEnds();
    void notRegistered();

private:
    // The script through the program: a console run, or a file run (no console, stopped with Ctrl+T).
    std::unique_ptr<ProgramRun> start(const QString& script, bool console = true,
                                      const QMap<QString, QString>& environment = {});
    QMap<QString, StandinProcess> log() const { return ReadStandinLog(log_); }
    bool logMentions(const QString& text) const { return ReadFile(log_).contains(text.toUtf8()); }
    // Every server process the log knows has ended, having let go of every object; false after the time.
    bool serversEnded(int milliseconds = 20000) const;
    // Ctrl+T as the user presses it, with a window of another program in front (wine's hotkeys reach the program
    // through the keyboard focus of one of its windows).
    void pressCtrlT();
    void registerStandin(bool registered);

    QTemporaryDir dir_;
    QString log_;
    QString fixture_;
    QString wine_ = qEnvironmentVariable("RENDAVOXIL_TEST_WINE");
    QString standin_ = qEnvironmentVariable("RENDAVOXIL_TEST_STANDIN");
    qint64 notepad_ = 0;
};

void SpreadsheetCom::initTestCase() {
    if (!WindowsProgram().used() || standin_.isEmpty())
        QSKIP("runs the Windows program under wine with the spreadsheet stand-in (RENDAVOXIL_TEST_WINE, "
              "RENDAVOXIL_TEST_WINDOWS_PROGRAM, RENDAVOXIL_TEST_STANDIN)");
    QVERIFY(dir_.isValid());
    fixture_ = dir_.filePath("fixture.xlsx");
    QVERIFY(WriteStandinWorkbook(fixture_, {{"Sheet1", {{"alpha", 4}}}}));
}

void SpreadsheetCom::cleanupTestCase() {
    if (notepad_) ::kill(static_cast<pid_t>(notepad_), SIGKILL);
}

void SpreadsheetCom::init() {
    log_ = dir_.filePath(QStringLiteral("standin-%1.log").arg(QTest::currentTestFunction()));
    QFile::remove(log_);
}

std::unique_ptr<ProgramRun> SpreadsheetCom::start(const QString& script, bool console,
                                                  const QMap<QString, QString>& environment) {
    ProgramOptions options;
    const QString path = WriteFile(dir_.path(), "script.rvx", ScriptFileBytes(script));
    options.arguments = console ? QStringList{"--console", path} : QStringList{path};
    options.workingDirectory = dir_.path();
    options.environment = environment;
    options.environment.insert("RENDAVOXIL_HOME", dir_.filePath("home"));
    options.environment.insert("RENDAVOXIL_STANDIN_LOG", WinePath(log_)); // the server inherits it
    return std::make_unique<ProgramRun>(options);
}

bool SpreadsheetCom::serversEnded(int milliseconds) const {
    return waitFor(
        [this] {
            const QMap<QString, StandinProcess> processes = log();
            if (processes.isEmpty()) return false;
            for (const StandinProcess& process : processes)
                if (!process.exited || !process.unreleased.isEmpty()) return false;
            return true;
        },
        milliseconds);
}

void SpreadsheetCom::pressCtrlT() {
    if (!notepad_) {
        QProcess::startDetached(wine_, {"notepad"}, dir_.path());
        QStringList found;
        QVERIFY(waitFor(
            [&] {
                found = SearchWindows({"--onlyvisible", "--class", "notepad.exe"});
                return !found.isEmpty();
            },
            30000));
        notepad_ = runTool("xdotool", {"getwindowpid", found.first()}).toLongLong();
    }
    const QStringList window = SearchWindows({"--onlyvisible", "--class", "notepad.exe"});
    QVERIFY(!window.isEmpty());
    runTool("xdotool", {"windowactivate", "--sync", window.first()});
    QVERIFY(waitFor([&] { return runTool("xdotool", {"getactivewindow"}) == window.first(); }, 10000));
    runTool("xdotool", {"key", "--clearmodifiers", "ctrl+t"});
}

void SpreadsheetCom::registerStandin(bool registered) {
    QCOMPARE(QProcess::execute(wine_, {standin_, registered ? "/regserver" : "/unregserver"}), 0);
}

void SpreadsheetCom::runEnd_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("applications");
    QTest::addColumn<int>("closes"); // workbooks the end of the run closes
    const QString open = QStringLiteral("excelcall(\"invisible\")\nwb1(\"add\")\nwb2(\"open\",\"%1\")\n"
                                        "wb1cellset(1,1,1,\"Value\",7)\nvar kept = wb2cellvar(1,1,1)\n")
                             .arg(fixture_);
    QTest::newRow("end of the script") << open << QString() << 1 << 2;
    QTest::newRow("line error") << open + QStringLiteral("wb3sht(\"First\",\"Activate\")\nprintf(\"not reached\")")
                                << QStringLiteral("第6行有误：wb3sht(\"First\",\"Activate\") 参数1有误") << 1 << 2;
    // An application replaced by a second excelcall quits at the end as well; one told to quit is not told again,
    // and closing its workbook fails quietly.
    QTest::newRow("excelcall twice") << open + QStringLiteral("excelcall(\"invisible\")\nwb3(\"add\")") << QString()
                                     << 2 << 3;
    QTest::newRow("excelquit, then excelcall")
        << open + QStringLiteral("excelquit()\nexcelcall(\"invisible\")\nwb3(\"add\")") << QString() << 2 << 3;
}

void SpreadsheetCom::runEnd() {
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(int, applications);
    QFETCH(int, closes);
    const ConsoleResult result = start(script)->finish(60000);
    QCOMPARE(ConsoleErrorTexts(result.err, dir_.filePath("script.rvx")),
             error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(result.exitCode, error.isEmpty() ? 0 : 1);
    QVERIFY2(serversEnded(), summary(log()).constData());
    const QMap<QString, StandinProcess> processes = log();
    QCOMPARE(processes.size(), applications);
    int closed = 0;
    for (const StandinProcess& process : processes) {
        QVERIFY(process.quit);
        QCOMPARE(process.calls.count(QStringLiteral("Application.Quit()")), 1);
        closed += process.calls.count(QStringLiteral("Workbook.Close(b:false)"));
    }
    QCOMPARE(closed, closes);
}

void SpreadsheetCom::stopWhileIdle() {
    const auto run = start(QStringLiteral("excelcall(\"invisible\")\nwb1(\"open\",\"%1\")\n"
                                          "wb1cellset(1,1,1,\"Value\",\"changed\")\nmsleep(100000000)")
                               .arg(fixture_),
                           false);
    QVERIFY(waitFor([this] { return logMentions("Range.Value put"); }, 30000));
    const QByteArray before = ReadFile(fixture_);
    pressCtrlT();
    QElapsedTimer stopped;
    stopped.start();
    QCOMPARE(run->finish(10000).exitCode, 0);
    QVERIFY2(stopped.elapsed() < 3000, qPrintable(QString::number(stopped.elapsed())));
    QVERIFY2(serversEnded(), summary(log()).constData());
    const StandinProcess process = log().first();
    QVERIFY(process.quit);
    QCOMPARE(process.calls.count(QStringLiteral("Workbook.Close(b:false)")), 1);
    QCOMPARE(ReadFile(fixture_), before); // closed without saving
}

void SpreadsheetCom::stopWhileTheServerIsSilent() {
    const auto run = start(QStringLiteral("excelcall(\"invisible\")\nwb1(\"add\")\nwb1(\"Hang\")"), false);
    QVERIFY(waitFor([this] { return log().size() == 1 && logMentions(" hang"); }, 30000));
    pressCtrlT();
    QElapsedTimer stopped;
    stopped.start();
    QCOMPARE(run->finish(10000).exitCode, 0);
    // Not held up: no time limit waited out; the silent server is ended, not left behind.
    QVERIFY2(stopped.elapsed() < 3000, qPrintable(QString::number(stopped.elapsed())));
    QVERIFY(waitFor([this] { return standinsLoggingTo(log_).isEmpty(); }, 5000));
}

void SpreadsheetCom::callThatNeverReturns() {
    QElapsedTimer timer;
    timer.start();
    const ConsoleResult result = start("excelcall(\"invisible\")\nwb1(\"add\")\nwb1(\"Hang\")\nprintf(\"not reached\")",
                                       true, {{"RENDAVOXIL_OFFICE_CALL_MS", "1500"}})
                                     ->finish(60000);
    QCOMPARE(ConsoleErrorTexts(result.err, dir_.filePath("script.rvx")),
             QStringList{QStringLiteral("第3行有误：wb1(\"Hang\") excel调用失败,表格程序无响应")});
    QCOMPARE(result.out, QString());
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(waitFor([this] { return standinsLoggingTo(log_).isEmpty(); }, 5000));
}

void SpreadsheetCom::serverThatEnds() {
    const ConsoleResult result =
        start("excelcall(\"invisible\")\nwb1(\"add\")\nwb1(\"Crash\")\nprintf(\"not reached\")")->finish(60000);
    QCOMPARE(ConsoleErrorTexts(result.err, dir_.filePath("script.rvx")),
             QStringList{QStringLiteral("第3行有误：wb1(\"Crash\") excel调用失败,表格程序已退出")});
    QCOMPARE(result.exitCode, 1);
}

void SpreadsheetCom::notRegistered() {
    registerStandin(false);
    const ConsoleResult result = start("printf(excelcall(\"visible\"))\nprintf(\"not reached\")")->finish(60000);
    registerStandin(true);
    QCOMPARE(ConsoleErrorTexts(result.err, dir_.filePath("script.rvx")),
             QStringList{QStringLiteral("第1行有误：excelcall(\"visible\") excel调用失败")});
    QVERIFY(!result.out.contains("not reached"));
    QVERIFY(log().isEmpty()); // nothing was started
}

QTEST_GUILESS_MAIN(SpreadsheetCom)
#include "tst_spreadsheetcom.moc"
