// Start-up: the command line, the existence test by directory search, the program directory, whole-program
// starts in console mode (file runs with a window server: tests/shell/tst_filerun), and what a window start
// loads.
#include "app/commandline.h"
#include "platform/platform.h"
#include "platform/x11/x11platform.h"
#include "runtime/shippedfiles.h"
#include "runtime/startupvalues.h"
#include "support/processes.h"
#include "support/programrun.h"
#include "support/scriptharness.h"
#include "support/windowsearch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <csignal>

// Checks start-up at two levels: the path and argument functions are called directly in this
// process, while exit codes, output, memory and signals are observed on the real program run as a
// child. Qt Test calls a slot once for each row its _data partner adds, and QFETCH reads that row.
// The runs share one scale of exit codes: 0 for a finished script, 1 for an error in a script
// line, 2 for a start that is refused before the script runs. Files live in temporary folders; the
// environment and the signal actions belong to the whole process, so tests that change them put
// them back.
class Startup : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void fileExists_data();
    void fileExists();
    void programDirectory();
    void shippedFiles();
    void consoleRuns_data();
    void consoleRuns();
    void consoleErrorInInsertedFile();
    void helpAndVersion();
    void platformReportAndChoice();
    void unreadOutputHoldsTheRun();
    void consoleRefusesWhatIsNotAScriptFile_data();
    void consoleRefusesWhatIsNotAScriptFile();
    void codePagesThatCannotServe();
    void fileNamesUseTheSystemEncoding();
    void windowLoadsNoGlDriver();
    void signalEndsAConsoleRunDuringACommand_data();
    void signalEndsAConsoleRunDuringACommand();
};

// The launch argument is the first one after the program name that is not --console, passed on
// unchanged: "-autorun" keeps its dash, and of "a.rvx b.rvx" only "a.rvx" counts.
void Startup::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("launch");
    QTest::addColumn<bool>("console");
    QTest::newRow("none") << QStringList{"rendavoxil"} << "" << false;
    QTest::newRow("autorun") << QStringList{"rendavoxil", "-autorun"} << "-autorun" << false;
    QTest::newRow("file") << QStringList{"rendavoxil", "a.rvx", "b.rvx"} << "a.rvx" << false;
    QTest::newRow("console anywhere") << QStringList{"rendavoxil", "a.rvx", "--console"} << "a.rvx" << true;
    QTest::newRow("console first") << QStringList{"rendavoxil", "--console", "a.rvx"} << "a.rvx" << true;
}

void Startup::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, launch);
    QFETCH(bool, console);
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(line.launchArgument, launch);
    QCOMPARE(line.console, console);
    QCOMPARE(line.programPath, QStringLiteral("rendavoxil"));
}

// A name is looked up as a pattern with just two wildcards. "on?.rvx" finds one.rvx because ?
// stands for the n's neighbour e, while "[o]ne.rvx", which a shell would also match to one.rvx, is
// taken letter by letter and finds nothing.
void Startup::fileExists_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("exists");
    QTest::newRow("file") << "one.rvx" << true;
    QTest::newRow("folder") << "sub" << true;
    QTest::newRow("missing") << "two.rvx" << false;
    QTest::newRow("star matches") << "*.rvx" << true;
    QTest::newRow("question mark matches") << "on?.rvx" << true;
    QTest::newRow("star matches nothing") << "*.txt" << false;
    QTest::newRow("bracket is literal") << "[o]ne.rvx" << false;
    QTest::newRow("backslash separator") << "sub\\inner.rvx" << true;
}

void Startup::fileExists() {
    QFETCH(QString, relative);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    WriteFile(dir.path(), "one.rvx", "x");
    WriteFile(dir.path() + "/sub", "inner.rvx", "x");
    platform::x11::X11Platform desktop;
    QCOMPARE(FileExists(desktop, dir.path() + "/" + relative), exists);
    // An empty name must not count as existing, although a search with no name could easily end up
    // matching a folder.
    QVERIFY(!FileExists(desktop, QString()));
}

// Pins the order of choice: RENDAVOXIL_HOME first, then the program's own folder if it can be used
// and is no installation, else the data folder given as second argument. Each result ends in a
// slash, so callers can append a file name directly.
void Startup::programDirectory() {
    QTemporaryDir dir;
    // An inherited value would win over both other choices and spoil the comparisons that follow.
    qunsetenv("RENDAVOXIL_HOME");
    QCOMPARE(ProgramDirectoryFor(dir.path() + "/rendavoxil", dir.path() + "/data"), dir.path() + "/");
    QCOMPARE(ProgramDirectoryFor("/nonexistent-folder/rendavoxil", dir.path() + "/data"), dir.path() + "/data/");
    // An installation (bin/ beside share/rendavoxil/ with the guide): never its own folder, writable or not.
    QDir(dir.path()).mkpath("share/rendavoxil");
    QDir(dir.path()).mkdir("bin");
    WriteFile(dir.path() + "/share/rendavoxil", "user-guide.md", "guide");
    QCOMPARE(ProgramDirectoryFor(dir.path() + "/bin/rendavoxil", dir.path() + "/data"), dir.path() + "/data/");
    qputenv("RENDAVOXIL_HOME", (dir.path() + "/home").toLocal8Bit());
    QCOMPARE(ProgramDirectoryFor(dir.path() + "/rendavoxil", dir.path() + "/data"), dir.path() + "/home/");
    // The folder named by the variable did not exist before the call; asking for the program
    // directory creates it.
    QVERIFY(QDir(dir.path() + "/home").exists());
    // Later tests start the program with this process's environment, and the value names a folder
    // that is deleted when dir goes out of scope.
    qunsetenv("RENDAVOXIL_HOME");
}

void Startup::shippedFiles() {
    // The guide and the examples: an installation's shared folder first, else the Learn folder beside the program.
    QTemporaryDir dir;
    const QString program = dir.path() + "/bin/rendavoxil";
    // Neither folder exists yet, so the answer is empty rather than a path that leads nowhere.
    QCOMPARE(ShippedFilesFolder(program), QString());
    QCOMPARE(ShippedFilesFolder(QString()), QString());
    QDir(dir.path()).mkpath("bin/Learn");
    WriteFile(dir.path() + "/bin/Learn", "user-guide.md", "beside");
    QCOMPARE(ShippedFilesFolder(program), dir.path() + "/bin/Learn/");
    QVERIFY(!IsInstalledProgram(program));
    // The Windows installer's uninstaller beside the program: an installation that keeps its Learn folder there.
    WriteFile(dir.path() + "/bin", "uninstall.exe", "");
    QVERIFY(IsInstalledProgram(program));
    QCOMPARE(ShippedFilesFolder(program), dir.path() + "/bin/Learn/");
    // Without this removal the last check would hold because of the uninstaller, and would say
    // nothing about the shared folder.
    QFile::remove(dir.path() + "/bin/uninstall.exe");
    QDir(dir.path()).mkpath("share/rendavoxil/examples"); // without the guide it is no installation
    QCOMPARE(ShippedFilesFolder(program), dir.path() + "/bin/Learn/");
    // The guide is what turns the shared folder into an installation. From here on it wins,
    // although bin/Learn is still there with its own guide.
    WriteFile(dir.path() + "/share/rendavoxil", "user-guide.md", "installed");
    QCOMPARE(ShippedFilesFolder(program), dir.path() + "/share/rendavoxil/");
    QVERIFY(IsInstalledProgram(program));
}

// The err column starts at the line number, because the script's path is known only once the
// temporary folder exists.
void Startup::consoleRuns_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // after the "PATH:" of the script
    QTest::newRow("hello") << QByteArray("printf(\"hi\")\n") << 0 << "hi\n"
                           << "";
    QTest::newRow("empty file") << QByteArray() << 0 << ""
                                << "";
    QTest::newRow("unknown statement") << QByteArray("foo\n") << 1 << ""
                                       << "1: 第1行有误：foo 不存在该指令模式\n";
    QTest::newRow("only the first error") << QByteArray("}\n{\n") << 1 << ""
                                          << "2: 第2行有误：{ 没有对应的 }\n";
    // The length is given because a plain C string would stop at the NUL: 11 bytes of statement,
    // the NUL, 7 of "garbage" and the newline make 20.
    QTest::newRow("nul byte ends the text") << QByteArray("printf(\"a\")\0garbage\n", 20) << 0 << "a\n"
                                            << "";
    // The literal is split after \x7f since E is a hexadecimal digit and would be read into the
    // escape. Of the 10 bytes, the NUL at index 7 ends the text, so the message quotes the first
    // seven and FF FE never appear.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\x00\xff\xfe",
                                          10)
                            << 1 << ""
                            << QString::fromUtf8("1: 第1行有误：\x7f"
                                                 "ELF\x02\x01\x01 不存在该指令模式\n");
    // The semicolon stays inside the open quote: the message quotes the whole line as one
    // statement instead of splitting it at the semicolon.
    QTest::newRow("unterminated quote") << QByteArray("printf(\"a;b\n") << 1 << ""
                                        << "1: 第1行有误：printf(\"a;b 不存在该指令模式\n";
    // A comment left open runs to the end of the file and is no error, unlike the open quote
    // above.
    QTest::newRow("unterminated block comment") << QByteArray("printf(\"a\")\n/* rest") << 0 << "a\n"
                                                << "";
}

void Startup::consoleRuns() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString script = WriteFile(dir.path(), "s.rvx", bytes);
    const ConsoleResult r = RunConsole(script);
    QCOMPARE(r.out, out);
    // Only an expected error gets the path in front, giving for example "<folder>/s.rvx:1: ..."; a
    // run without errors must leave standard error wholly empty.
    QCOMPARE(r.err, err.isEmpty() ? err : script + ':' + err);
    QCOMPARE(r.exitCode, exitCode);
}

// refresh expands #insert: an error in the inserted text names the inserted file and its line.
void Startup::consoleErrorInInsertedFile() {
    QTemporaryDir dir;
    const QString inserted = WriteFile(dir.path(), "sub.rvx", "printf(\"in\")\n\nfoo\n");
    const QString script = WriteFile(dir.path(), "s.rvx",
                                     ("// first\nrefresh(2)\n#insert " + inserted + "\nprintf(\"never\")\n").toUtf8());
    const ConsoleResult r = RunConsole(script);
    QCOMPARE(r.out, QStringLiteral("in\n"));
    QCOMPARE(r.err, inserted + QStringLiteral(":3: 第3行有误：foo 不存在该指令模式\n"));
    QCOMPARE(r.exitCode, 1);
}

void Startup::helpAndVersion() {
    QProcess process;
    process.start(RENDAVOXIL_BINARY, {"--version"});
    QVERIFY(process.waitForFinished(10000));
    QVERIFY(process.readAllStandardOutput().startsWith("rendavoxil "));
    process.start(RENDAVOXIL_BINARY, {"--help"});
    QVERIFY(process.waitForFinished(10000));
    QVERIFY(process.readAllStandardOutput().contains("--console"));
    // A missing script file is a clear error in console mode, not a window.
    const ConsoleResult missing = RunConsole("/nonexistent/missing.rvx");
    QCOMPARE(missing.exitCode, 2);
    QVERIFY(missing.err.contains("missing.rvx"));
}

// --platform names the desktop and what serves each service; the environment chooses the desktop, and a
// Wayland desktop that cannot be reached answers the statements that need it with a line error naming both.
void Startup::platformReportAndChoice() {
    ProgramOptions options;
    options.arguments = QStringList{"--platform"};
    // Clears what the surrounding session could use to steer the choice, so that the first report
    // has to come out as X11.
    options.unset = QStringList{"WAYLAND_DISPLAY", "RENDAVOXIL_PLATFORM", "SWAYSOCK", "XDG_CURRENT_DESKTOP"};
    ConsoleResult result = RunProgram(options, 30000);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.out.startsWith("desktop: X11 ("), qPrintable(result.out));
    QVERIFY(result.out.contains(QRegularExpression("\ninput: +x11: XTest\n")));
    QVERIFY(result.out.contains(QRegularExpression("\nprocesses: +posix: ")));
    // One line for the desktop and one for each service; a service added without a report line
    // breaks this count.
    QCOMPARE(result.out.count('\n'), 1 + platform::kServiceCount);

    // The list is replaced, not extended: WAYLAND_DISPLAY and RENDAVOXIL_PLATFORM are set from
    // here on and must no longer be among the names to unset.
    options.unset = QStringList{"SWAYSOCK", "XDG_CURRENT_DESKTOP"};
    options.environment.insert("RENDAVOXIL_PLATFORM", "wayland");
    options.environment.insert("WAYLAND_DISPLAY", "/nonexistent/wayland-socket");
    result = RunProgram(options, 30000);
    QVERIFY2(result.out.startsWith("desktop: Wayland (not reached)\n"), qPrintable(result.out));
    QVERIFY(result.out.contains(
        QRegularExpression("\nrecording: +not available: 录制键鼠在此桌面\\(Wayland\\)上不可用：")));

    QTemporaryDir dir;
    options.arguments = QStringList{"--console", WriteFile(dir.path(), "m.rvx", "printf(\"a\")\nmouse(1,1)\n")};
    result = RunProgram(options, 30000);
    QCOMPARE(result.out, QStringLiteral("a\n"));
    QCOMPARE(
        result.err,
        options.arguments.last() +
            QStringLiteral(
                ":2: "
                "第2行有误：mouse(1,1) 模拟键鼠在此桌面(Wayland)上不可用：连不上 Wayland 合成器(WAYLAND_DISPLAY)\n"));
    QCOMPARE(result.exitCode, 1);

    // An unknown desktop name is refused at the start with code 2, where the unreachable but valid
    // one above let the script begin.
    options.environment.insert("RENDAVOXIL_PLATFORM", "gnome");
    result = RunProgram(options, 30000);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, QStringLiteral("rendavoxil: RENDAVOXIL_PLATFORM=gnome 不是可选的桌面：须为 x11 或 wayland\n"));
}

void Startup::unreadOutputHoldsTheRun() {
    // Standard output that nobody reads: the run waits for its reader instead of gathering the lines.
    QTemporaryDir dir;
    // The loop prints 1 to 3000000, about 23 MB of text with its newlines, so a program that
    // gathered its output would grow visibly.
    const QString script = WriteFile(dir.path(), "loop.rvx", "int x = 0\nwhile(x < 3000000)\n{\nx++\nprintf(x)\n}\n");
    QProcess process;
    process.start(RENDAVOXIL_BINARY, {"--console", script});
    QVERIFY(process.waitForStarted(5000));
    QTest::qSleep(1500); // no event loop: the pipe is not read
    // Taken after the start has settled, so that the difference measures the waiting output and
    // not the loading of the program.
    const qint64 early = ResidentMegabytes(process.processId());
    QTest::qSleep(3000);
    const qint64 late = ResidentMegabytes(process.processId());
    // early > 0 rules out a failed measurement, which would otherwise pass as no growth.
    QVERIFY2(early > 0 && late - early < 20, qPrintable(QStringLiteral("%1 MB, then %2 MB").arg(early).arg(late)));
    // Once read, the run goes on.
    qint64 lines = 0;
    // The second condition keeps reading lines that arrived before the program ended but have not
    // been taken out yet.
    while (process.state() == QProcess::Running || process.bytesAvailable() > 0) {
        process.waitForReadyRead(1000);
        while (process.canReadLine()) {
            process.readLine();
            ++lines;
        }
        // 100000 lines are about 589 KB, far more than a pipe's usual 64 KB, so most of them were
        // written after the reading began.
        if (lines > 100000) break; // enough to see that the run went on
    }
    process.kill();
    process.waitForFinished(5000);
    QVERIFY(lines > 100000);
}

void Startup::consoleRefusesWhatIsNotAScriptFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "文件夹";
    QTest::newRow("link loop") << "loop.rvx"
                               << "符号链接";
    // Opposite to FileExists, where a star matches: other.rvx lies in the folder, but a script to
    // be run must be named exactly.
    QTest::newRow("wildcard matching another file") << "*.rvx"
                                                    << "文件不存在";
    QTest::newRow("fifo") << "pipe.rvx"
                          << "不是普通文件";
    QTest::newRow("unreadable") << "locked.rvx"
                                << "无法读取";
}

void Startup::consoleRefusesWhatIsNotAScriptFile() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("folder");
    WriteFile(dir.path(), "other.rvx", "printf(\"other\")\n");
    // The link points to itself, so following it never reaches a file.
    QFile::link(dir.filePath("loop.rvx"), dir.filePath("loop.rvx"));
    QVERIFY(QProcess::execute("mkfifo", {dir.filePath("pipe.rvx")}) == 0);
    const QString locked = WriteFile(dir.path(), "locked.rvx", "printf(1)\n");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // Root reads the file whatever its mode, so this row could not show a refusal; the other rows
    // do not depend on permissions and go on.
    if (name == "locked.rvx" && QFile(locked).open(QIODevice::ReadOnly)) QSKIP("permissions do not bind this user");
    const ConsoleResult r = RunConsole(dir.filePath(name), {}, 10000); // a FIFO must not be opened and wait
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(reason) && r.err.contains(name), qPrintable(r.err));
    // Shows that nothing ran in place of the refused name; other.rvx would have printed "other".
    QCOMPARE(r.out, QString());
}

void Startup::codePagesThatCannotServe() {
    QTemporaryDir dir;
    ProgramOptions options;
    options.arguments = QStringList{"--console", WriteFile(dir.path(), "s.rvx", "printf(1)\n")};
    // In UTF-16 and UTF-32 every ASCII letter contains zero bytes, and a zero byte ends a script's
    // text, as consoleRuns shows. An unknown name is refused in the same way, with the variable
    // and its value in the message.
    for (const char* name : {"UTF-16", "UTF-32LE", "no-such-code-page"}) {
        options.environment.insert("RENDAVOXIL_CODEPAGE", name);
        const ConsoleResult r = RunProgram(options, 10000);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("RENDAVOXIL_CODEPAGE") && r.err.contains(name), qPrintable(r.err));
        QCOMPARE(r.outBytes, QByteArray());
    }
}

void Startup::fileNamesUseTheSystemEncoding() {
    // The code page is for what files hold: a GBK script named in UTF-8 (the system's file names).
    QTemporaryDir dir;
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    const QString script =
        WriteFile(dir.path(), QStringLiteral("你好.rvx"), gbk->fromUnicode(QStringLiteral("printf(\"你好\")\r\n")));
    ProgramOptions options;
    options.arguments = QStringList{"--console", script};
    options.environment.insert("RENDAVOXIL_CODEPAGE", "GBK");
    // Sets the system's encoding to UTF-8 against the GBK code page, so that mixing up the two
    // shows in a file name or in the output.
    options.environment.insert("LC_ALL", "C.UTF-8");
    options.environment.insert("RENDAVOXIL_HOME", dir.filePath(QStringLiteral("程序")));
    const ConsoleResult r = RunProgram(options, 10000);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Compared as bytes: the two characters take four bytes in GBK but six in UTF-8. The script's
    // \r\n does not carry over; the printed line ends in \n alone.
    QCOMPARE(r.outBytes, gbk->fromUnicode(QStringLiteral("你好\n")));
    QVERIFY(QDir(dir.filePath(QStringLiteral("程序"))).exists());
}

// The widgets draw without OpenGL: a window start loads no GL driver (Mesa's software one would double the
// resident memory), and the programs that scripts start are not told to do without theirs.
void Startup::windowLoadsNoGlDriver() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server");
    QTemporaryDir home, runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RENDAVOXIL_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // Removed so that the last check sees only what the program itself passes on, not a value from
    // the session.
    env.remove("QT_XCB_GL_INTEGRATION");
    const auto start = [&env](QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(env);
        process.start(RENDAVOXIL_BINARY, arguments);
        return process.waitForStarted(5000);
    };
    QProcess window;
    QVERIFY(start(window, {}));
    const QStringList byPid = {"--onlyvisible", "--pid", QString::number(window.processId())};
    QTRY_VERIFY_WITH_TIMEOUT(!SearchWindows(byPid).isEmpty(), 15000);
    // Read while the program lives, since its /proc entry goes with it, and after its window is
    // visible, when the libraries for drawing are loaded.
    const QByteArray maps = ReadFile(QStringLiteral("/proc/%1/maps").arg(window.processId()));
    window.kill();
    window.waitForFinished(5000);
    // Guards the next check: an empty or unreadable map would contain no GL driver either.
    QVERIFY(maps.contains("libQt5Widgets"));
    QVERIFY2(!maps.contains("_dri.so") && !maps.contains("libGLX_mesa"), "a GL driver is loaded");

    const QString envFile = home.filePath("env.txt");
    const QString script =
        WriteFile(home.path(), "env.rvx", QStringLiteral("cmd(\"env > '%1'\")\n").arg(envFile).toUtf8());
    QProcess fileRun;
    QVERIFY(start(fileRun, {script}));
    fileRun.waitForFinished(15000);
    // Proves that the command ran and wrote its environment; a missing file would also lack the GL
    // variable.
    QVERIFY(ReadFile(envFile).contains("XDG_RUNTIME_DIR="));
    QVERIFY(!ReadFile(envFile).contains("QT_XCB_GL_INTEGRATION"));
}

void Startup::signalEndsAConsoleRunDuringACommand_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT, as Ctrl+C in the terminal") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// A terminal's Ctrl+C reaches the whole foreground group; here it goes to the program alone, so that the command
// shows that it is left running.
void Startup::signalEndsAConsoleRunDuringACommand() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    // The duration is unique to this run, so searching the process list for it finds this command
    // and no other sleeper.
    const SleepCommand command = UniqueSleepCommand();
    ProgramOptions options;
    options.arguments = QStringList{
        "--console", WriteFile(dir.path(), "s.rvx",
                               QStringLiteral("cmd(\"%1\")\nprintf(\"after\")\n").arg(command.line()).toUtf8())};
    // The program starts with the signal's default action, even where this test runs in the background with
    // SIGINT ignored, which the program would inherit.
    struct sigaction given {
    }, plain{};
    plain.sa_handler = SIG_DFL;
    // An ignored signal stays ignored across fork and exec, so the default has to be in place
    // before the program is started and is put back directly after.
    sigaction(signal, &plain, &given);
    ProgramRun run(options);
    sigaction(signal, &given, nullptr);
    // The signal must arrive during the command; sent earlier, it would end the program before
    // there was a command to leave running.
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessesMentioning(command.duration).isEmpty(), 20000);
    ::kill(static_cast<pid_t>(run.process().processId()), signal);
    const ConsoleResult result = run.finish(3000);
    const QList<qint64> left = ProcessesMentioning(command.duration);
    // Comes before the checks because a failing QVERIFY returns at once and would leave the
    // sleeping command behind.
    SignalAll(left, SIGKILL);
    QVERIFY2(!result.timedOut, "the run waited for the command");
    // "after" is missing, so the signal ended the run itself and not just its wait for the
    // command.
    QCOMPARE(result.out, QString());
    QVERIFY2(!left.isEmpty(), "the command was ended with the run");
}

// The test creates no windows of its own, so it needs no GUI application object; the one window it
// looks at belongs to a child process.
QTEST_GUILESS_MAIN(Startup)
#include "tst_startup.moc"
