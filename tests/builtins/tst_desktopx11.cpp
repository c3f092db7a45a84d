// The desktop statements end to end: scripts run by the program ("--console") on a real X server with a
// window manager, their effects checked in another process's window and with independent tools.
#include "support/privatedesktop.h"
#include "support/targetwindow.h"
#include "support/windowsearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Outcome {
    // Stays -1 when run() gives up waiting, so a comparison with 0 or 1 fails.
    int exitCode = -1;
    QString out;
    QString err;
};

// A file that cannot be opened reads as an empty string, so QTRY_COMPARE can poll a path before
// anything has created it.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Failures are not reported: a tool that cannot start gives an empty string, which toULongLong()
// turns into 0, a value initTestCase has ruled out for targetId_.
QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Goes unescaped into a search pattern and into a quoted script string, so it must hold no regular
// expression characters or double quotes.
const char* const kTitle = "Rvx statement target";

} // namespace

// Qt Test calls the private slots itself: initTestCase once, init before each test and each data
// row, and withoutDesktop once per row of withoutDesktop_data.
class DesktopStatementsOnX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keysTypedIntoAnotherWindow();
    void textTypedIntoAnotherWindow();
    void showWindowAndClicks();
    void pointerMoves();
    void endProcessByExactName();
    void clipboardReadByOtherPrograms();
    void cmdWaits();
    void shutdownStartsTheSystemProgram();
    void httpOpenUsesTheDesktopOpener();
    void withoutDesktop_data();
    void withoutDesktop();
    void windowWithoutDesktop();

private:
    Outcome run(const QString& script,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 30000);
    QString standInPath(const QString& program, const QString& argsFile);

    QTemporaryDir dir_;
    TargetWindow target_{QString::fromLatin1(kTitle)};
    qulonglong targetId_ = 0;
};

void DesktopStatementsOnX11::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(target_.start());
    // The anchors demand the whole title, so a window that merely contains it is not taken. With
    // no match, value(0) is empty and the id becomes 0, which the next check rejects.
    targetId_ = SearchWindows({"--name", QString("^%1$").arg(kTitle)}).value(0).toULongLong();
    QVERIFY(targetId_ != 0);
}

void DesktopStatementsOnX11::init() {
    // Without this, a waitFor() could be satisfied by lines that an earlier test left behind.
    target_.clear();
}

// Blocks until the program ends or timeoutMs has passed. On a timeout the process is killed and
// its output dropped; the Outcome then holds -1 and "timed out".
Outcome DesktopStatementsOnX11::run(const QString& script, const QProcessEnvironment& environment, int timeoutMs) {
    // Each run overwrites the same file, which works because runs never overlap. withoutDesktop
    // expects this file name in the error text.
    const QString path = dir_.filePath("script.rvx");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(script.toUtf8());
    // Closing flushes the script to disk before the program is started to read it.
    file.close();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RENDAVOXIL_BINARY), {"--console", path});
    // Gives the program end of input, so a read from standard input cannot wait for the test.
    process.closeWriteChannel();
    Outcome outcome;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        outcome.err = "timed out";
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// A folder for PATH holding a program of that name that writes its arguments to argsFile.
QString DesktopStatementsOnX11::standInPath(const QString& program, const QString& argsFile) {
    const QString bin = dir_.filePath("bin-" + program);
    QDir().mkpath(bin);
    QFile file(bin + "/" + program);
    // The arguments go to a ".part" file that is then renamed, so a polling test sees either no
    // new file or the complete one, never half a line. echo joins the arguments with spaces and
    // adds a newline.
    if (file.open(QIODevice::WriteOnly))
        file.write(QString("#!/bin/sh\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n").arg(argsFile).toUtf8());
    file.setPermissions(file.permissions() | QFile::ExeOwner);
    return bin;
}

void DesktopStatementsOnX11::keysTypedIntoAnotherWindow() {
    // The expected text builds up as "aaa" from a*3, then "5", "B" with shift held, "D" with
    // CapsLock on, and "e" once it is off again.
    const Outcome outcome = run("showwindow(\"rvxtarget\")\n"
                                "keyboard(\"a*3\")\n"
                                "keyboard(\"5\")\n"
                                "keyboarddown(\"shift\")\n"
                                "keyboard(\"b\")\n"
                                "keyboardup(\"shift\")\n"
                                "keyboard(\"CapsLock\")\n" // toggles: on for the next key, then off again
                                "keyboard(\"d\")\n"
                                "keyboard(\"capslock\")\n"
                                "keyboard(\"e\")\n"
                                "keyboard(\"ctrl+c\")\n");
    QCOMPARE(outcome.err, QString());
    QCOMPARE(outcome.exitCode, 0);
    // The window belongs to another process and handles its events in its own time, so the text is
    // waited for.
    QVERIFY2(target_.waitFor("text aaa5BDe"), qPrintable(target_.text()));
    // Ctrl+C: press ctrl, press c, release ctrl, release c.
    QStringList keys;
    for (const QString& line : target_.lines())
        if (!line.startsWith("text")) keys.append(line);
    const QStringList ctrlC{"press ffe3", "press 63", "release ffe3", "release 63"};
    // Only the last four key lines count, since keys typed earlier can log lines too. The codes
    // are hexadecimal X keysyms: ffe3 is the left Control key and 63 is "c".
    QVERIFY2(keys.mid(keys.size() - 4) == ctrlC, qPrintable(keys.join(", ")));
}

void DesktopStatementsOnX11::textTypedIntoAnotherWindow() {
    // Mixes accented letters, Chinese, the euro sign and an emoji that takes two UTF-16 units, and
    // joins literals with a variable, so typing per unit or per keyboard layout would show.
    const Outcome outcome = run("showwindow(\"rvxtarget\")\n"
                                "string name = \"Zoë\"\n"
                                "typetext(\"Grüße, \" + name + \"! 价格 @ 5€ 😀\")\n");
    QCOMPARE(outcome.err, QString());
    QTRY_VERIFY2(target_.text().endsWith(QString::fromUtf8("Grüße, Zoë! 价格 @ 5€ 😀")), qPrintable(target_.text()));
}

void DesktopStatementsOnX11::showWindowAndClicks() {
    // --sync waits until the window is really minimized, so the script has to bring it back before
    // its clicks can land.
    runTool("xdotool", {"windowminimize", "--sync", QString::number(targetId_)});
    // The window is addressed once by "rvxtarget" and once by its title. The last statement
    // matches no window and must neither report an error nor take the activation away from the
    // target.
    const Outcome outcome = run(QString("showwindow(\"rvxtarget\", 10, 120)\n"
                                        "mouse(\"leftclick\")\n"
                                        "showwindow(\"%1\", 30, 140)\n"
                                        "mouse(\"rightclick\")\n"
                                        "mouse(\"leftdoubleclick\")\n"
                                        "showwindow(\"no such window\", 1, 1)\n")
                                    .arg(kTitle));
    QCOMPARE(outcome.err, QString());
    QVERIFY2(target_.waitFor("click 1 10 120"), qPrintable(target_.lines().join(", ") + outcome.err));
    QVERIFY(target_.waitFor("click 2 30 140"));
    QVERIFY(target_.waitFor("doubleclick 1"));
    QCOMPARE(runTool("xdotool", {"getactivewindow"}).toULongLong(), targetId_);
}

void DesktopStatementsOnX11::pointerMoves() {
    const QString out = dir_.filePath("pointer.txt");
    // The first command creates the file and the second appends, giving one line per move. The
    // spaces around the second comma are deliberate input.
    const Outcome outcome = run(QString("mouse(100,200)\ncmd(\"xdotool getmouselocation > %1\")\n"
                                        "mouse(40 , 50)\ncmd(\"xdotool getmouselocation >> %1\")\n")
                                    .arg(out));
    QCOMPARE(outcome.exitCode, 0);
    const QString locations = readAll(out);
    // The space after each number matters: without it "y:200" would also match y:2000.
    QVERIFY2(locations.startsWith("x:100 y:200 ") && locations.contains("\nx:40 y:50 "), qPrintable(locations));
}

void DesktopStatementsOnX11::endProcessByExactName() {
    // A private copy of sleep with its own name, so that no other sleep on the machine is touched.
    const QString name = QString("rvxsleep%1").arg(QCoreApplication::applicationPid() % 100000);
    // The name has at most 13 characters, "rvxsleep" plus five digits, which fits the 15 that
    // Linux keeps of a process name.
    const QString program = dir_.filePath(name);
    // QFile::copy() does not overwrite, so a copy that is already there counts as success.
    QVERIFY(QFile::copy("/bin/sleep", program) || QFile::exists(program));
    QFile(program).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QProcess sleeper;
    sleeper.start(program, {"60"});
    QVERIFY(sleeper.waitForStarted());

    QString differentCase = name;
    // "Rvxsleep…" differs only in case. The statement must still exit with 0 but leave the process
    // running, hence the wait that has to time out.
    differentCase[0] = 'R';
    QCOMPARE(run(QString("endprocess(\"%1\")").arg(differentCase)).exitCode, 0);
    QVERIFY(!sleeper.waitForFinished(300));

    QCOMPARE(run(QString("endprocess(\"%1\")").arg(name)).exitCode, 0);
    QVERIFY(sleeper.waitForFinished(3000));
}

void DesktopStatementsOnX11::clipboardReadByOtherPrograms() {
    const QString first = dir_.filePath("clip1.txt"), second = dir_.filePath("clip2.txt");
    // xclip runs from inside the script, so the text is read while the program that set it is
    // still alive. Messages about an empty clipboard are discarded; only the output file counts.
    const Outcome outcome = run(QString("clipboard(\"hello rvx 你好\")\n"
                                        "cmd(\"xclip -o -selection clipboard > %1\")\n"
                                        "clipboard(\"\")\n"
                                        "cmd(\"xclip -o -selection clipboard > %2 2>/dev/null\")\n")
                                    .arg(first, second));
    QCOMPARE(outcome.exitCode, 0);
    QCOMPARE(readAll(first), QString("hello rvx 你好"));
    QCOMPARE(readAll(second), QString());
}

void DesktopStatementsOnX11::cmdWaits() {
    const QString log = dir_.filePath("order.txt");
    QElapsedTimer timer;
    timer.start();
    // If cmd did not wait, "second" would be written during the two-second sleep and come first in
    // the log.
    const Outcome outcome = run(QString("cmd(\"sleep 2 && echo first >> %1\")\ncmd(\"echo second >> %1\")\n"
                                        "printf(\"done\")")
                                    .arg(log));
    QCOMPARE(outcome.out, QString("done\n"));
    QVERIFY(timer.elapsed() >= 2000);
    QCOMPARE(readAll(log), QString("first\nsecond\n"));
}

void DesktopStatementsOnX11::shutdownStartsTheSystemProgram() {
    const QString args = dir_.filePath("shutdown.args");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", standInPath("shutdown", args) + ":" + environment.value("PATH"));
    const Outcome outcome = run("shutdown(\"-r +5\")\nprintf(\"goes on\")", environment);
    QCOMPARE(outcome.out, QString("goes on\n"));
    QTRY_COMPARE(readAll(args), QString("-r +5\n"));
}

void DesktopStatementsOnX11::httpOpenUsesTheDesktopOpener() {
    const QString args = dir_.filePath("opener.args");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", standInPath("xdg-open", args) + ":" + environment.value("PATH"));
    // Removes the session's desktop names, so that the choice of opener cannot depend on them.
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("DESKTOP_SESSION");
    QCOMPARE(run("httpopen(\"https://example.com/a?b=1\")", environment).exitCode, 0);
    QTRY_COMPARE(readAll(args), QString("https://example.com/a?b=1\n"));
    // The script holds \opt\doc 1.html. Backslashes become slashes, the space becomes %20 and a
    // file scheme is put in front. The same arguments file is replaced, so the poll waits for the
    // new content.
    QCOMPARE(run("httpopen(\"\\opt\\doc 1.html\")", environment).exitCode, 0);
    QTRY_COMPARE(readAll(args), QString("file:///opt/doc%201.html\n"));
}

void DesktopStatementsOnX11::withoutDesktop_data() {
    QTest::addColumn<QString>("script");
    // Holds only the part after the script path and ":1: ", which withoutDesktop puts in front.
    QTest::addColumn<QString>("error");
    QTest::newRow("mouse") << "mouse(1,1)"
                           << "第1行有误：mouse(1,1) 无法连接到图形桌面(X 服务器)";
    QTest::newRow("keyboard") << "keyboard(\"a*1000\")"
                              << "第1行有误：keyboard(\"a*1000\") 无法连接到图形桌面(X 服务器)";
    QTest::newRow("showwindow") << "showwindow(\"x\")"
                                << "第1行有误：showwindow(\"x\") 无法连接到图形桌面(X 服务器)";
}

void DesktopStatementsOnX11::withoutDesktop() {
    QFETCH(QString, script);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // The added second line proves that the error ends the script: its text must not appear in the
    // output.
    const Outcome outcome = run(script + "\nprintf(\"not reached\")", environment);
    QCOMPARE(outcome.exitCode, 1);
    QCOMPARE(outcome.out, QString());
    QFETCH(QString, error);
    QCOMPARE(outcome.err.trimmed(), dir_.filePath("script.rvx") + ":1: " + error);
}

void DesktopStatementsOnX11::windowWithoutDesktop() {
    // A launch argument that names no file opens the window (and leaves other instances alone).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // A platform chosen for the test run could otherwise let the window open without an X server.
    environment.remove("QT_QPA_PLATFORM");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RENDAVOXIL_BINARY), {dir_.filePath("no such script.rvx")});
    QVERIFY(process.waitForFinished(10000));
    // Qt itself aborts when it finds no usable platform, which would count as a crash; a normal
    // exit shows that the program reported the problem itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains("无法连接到图形桌面"));
}

int main(int argc, char** argv) {
    // Comes first so that a process started as the target window never runs the tests. The private
    // desktop must in turn be ready before QApplication connects to a display.
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    EnsurePrivateDesktop(argc, argv);
    QApplication app(argc, argv);
    DesktopStatementsOnX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopx11.moc"
