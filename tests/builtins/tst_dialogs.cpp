// message, input and the special variables that read the desktop, end to end: scripts run by the window's
// thread and answered in its real dialogs, scripts run by the program in console mode that ask on a
// terminal, and the pointer read from a real X server.
#include "shell/windowfixture.h"
#include "support/privatedesktop.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <ui_mainwindow.h>
#include <unistd.h>

namespace {

// What the test does in the dialog: "click:<button text>", "escape", "return", "type:<text>" (then Return)
// or "type-cancel:<text>" (then Escape). The echo mode of its line edit, if it has one, is kept.
std::function<void(QWidget*)> act(const QString& action, QLineEdit::EchoMode* echo, bool* hasField) {
    return [action, echo, hasField](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>();
        if (field) {
            *echo = field->echoMode();
            *hasField = true;
        }
        const QString argument = action.section(QLatin1Char(':'), 1);
        if (action.startsWith(QLatin1String("click:"))) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == argument && button->isVisible()) QTest::mouseClick(button, Qt::LeftButton);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (action == QLatin1String("return")) {
            QTest::keyClick(dialog, Qt::Key_Return);
        } else if (field) {
            QTest::keyClicks(field, argument);
            QTest::keyClick(field, action.startsWith(QLatin1String("type:")) ? Qt::Key_Return : Qt::Key_Escape);
        }
    };
}

// Runs the script in the window and waits for its end; the output pane's text.
QString runInWindow(MainWindow& window, const QString& script) {
    window.runs().StartInstructionRun(script);
    if (!QTest::qWaitFor([&] { return window.runButton()->isEnabled(); }, 20000))
        return QStringLiteral("(still running)");
    return window.form()->tEdt_Printf->toPlainText();
}

struct Terminal {
    QString output; // everything the program wrote to its terminal, echo included
    int exitCode = -1;
};

// Runs the program in console mode on a pseudo-terminal; each answer is typed once its question has
// appeared on the terminal.
Terminal runOnTerminal(const QString& home, const QString& scriptPath, const QList<QPair<QString, QString>>& answers) {
    Terminal terminal;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return terminal;
    if (child == 0) {
        setenv("RENDAVOXIL_HOME", home.toLocal8Bit().constData(), 1);
        execl(RENDAVOXIL_BINARY, RENDAVOXIL_BINARY, "--console", scriptPath.toLocal8Bit().constData(), nullptr);
        _exit(127);
    }
    QByteArray seen;
    int next = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        if (next < answers.size() && QString::fromUtf8(seen).count(answers[next].first) > 0) {
            const QByteArray typed = answers[next].second.toUtf8() + '\n';
            if (write(master, typed.constData(), typed.size()) < 0) break;
            seen.clear(); // the next question is looked for in what follows
            terminal.output += QStringLiteral("⏎");
            ++next;
        }
        pollfd entry{master, POLLIN, 0};
        if (poll(&entry, 1, 100) == 0) continue;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer); // fails once the program has ended
        if (n <= 0) break;
        seen.append(buffer, static_cast<int>(n));
        terminal.output += QString::fromUtf8(buffer, static_cast<int>(n));
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    terminal.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return terminal;
}

} // namespace

class Dialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answeredInTheWindow_data();
    void answeredInTheWindow();
    void stopClosesAPendingDialog();
    void clipboardIsReadWhereItLives();
    void pointerOfTheDesktop();
    void consoleReadsTheDesktop();
    void terminalMasksPasswords();
    void endlessInputEndsTheQuestion_data();
    void endlessInputEndsTheQuestion();

private:
    ProgramHome home_;
    FilesDesktop desktop_;
    std::unique_ptr<MainWindow> window_;
};

void Dialogs::initTestCase() {
    window_ = OpenWindow(home_, desktop_, QStringLiteral("-autorun"));
}

void Dialogs::answeredInTheWindow_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<int>("echo");

    const QString question = QStringLiteral("int r = message(\"Continue?\",\"Yes\",\"No\")\nprintf(r)");
    QTest::newRow("Yes") << question << "click:Yes"
                         << "Message:"
                         << "0\n"
                         << -1;
    QTest::newRow("No") << question << "click:No"
                        << "Message:"
                        << "1\n"
                        << -1;
    QTest::newRow("Escape") << question << "escape"
                            << "Message:"
                            << "1\n"
                            << -1;
    QTest::newRow("Return is the first button") << question << "return"
                                                << "Message:"
                                                << "0\n"
                                                << -1;
    QTest::newRow("one button, Escape") << "double r = message(\"Note\",\"\",\"\")\nprintf(r)"
                                        << "escape"
                                        << "Message:"
                                        << "1\n"
                                        << -1;
    QTest::newRow("masked input") << "string s = input(\"Password?\",\"*\")\nprintf(s + \"|\" + var_input)"
                                  << "type:secret"
                                  << "Input:"
                                  << "secret|secret\n"
                                  << int(QLineEdit::Password);
    QTest::newRow("visible input") << "string s = input(\"Name?\")\nprintf(s + \"|\" + var_input)"
                                   << "type:Bob"
                                   << "Input:"
                                   << "Bob|Bob\n"
                                   << int(QLineEdit::Normal);
    QTest::newRow("cancelled input")
        << "string s = input(\"Name?\",\"x\")\nprintf(\"[\" + s + \"|\" + var_input + \"]\")"
        << "type-cancel:typed"
        << "Input:"
        << "[|]\n"
        << int(QLineEdit::Normal);
}

void Dialogs::answeredInTheWindow() {
    QFETCH(QString, script);
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, printed);
    QFETCH(int, echo);
    // No line edit seen: the echo stays -1. A QLineEdit::EchoMode cannot hold that value.
    QLineEdit::EchoMode echoMode = QLineEdit::Normal;
    bool hasField = false;
    window_->hide();
    DialogAnswers answers({act(action, &echoMode, &hasField)});
    QCOMPARE(runInWindow(*window_, script), printed);
    QCOMPARE(answers.seen, QStringList{title});
    QCOMPARE(hasField ? int(echoMode) : -1, echo);
    QVERIFY(window_->isVisible()); // the window came up for its dialog
    QVERIFY(!window_->instructionThread().dialogPending());
}

// A stop request ends the script's wait at once, and the dialog it was waiting for closes with the run.
void Dialogs::stopClosesAPendingDialog() {
    for (const QString& call :
         {QStringLiteral("int r = message(\"Wait\",\"A\",\"B\")"), QStringLiteral("string s = input(\"Wait\")")}) {
        QElapsedTimer sinceStop;
        DialogAnswers answers({[&](QWidget*) {
            sinceStop.start();
            window_->runs().StopInstructionRun();
        }});
        window_->runs().StartInstructionRun(call + QStringLiteral("\nprintf(\"after\")"));
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!window_->instructionThread().isRunning(), 5000);
        QVERIFY2(sinceStop.elapsed() < 1000, qPrintable(QString::number(sinceStop.elapsed())));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(window_->form()->tEdt_Printf->toPlainText(), QString());
        QCoreApplication::processEvents(); // the window's handling of the run's end, before the next run
    }
}

// var_clipboard is read on the window's thread while the script's thread waits for it.
void Dialogs::clipboardIsReadWhereItLives() {
    QGuiApplication::clipboard()->setText(QStringLiteral(" 42 "));
    const QString printed = runInWindow(*window_, QStringLiteral("printf(\"[\" + var_clipboard + \"]\")\n"
                                                                 "int n = var_clipboard + 1\nprintf(n)\n"
                                                                 "double d = var_clipboard\nprintf(d)\n"
                                                                 "printf(\"<\" + date(var_clipboard) + \">\")"));
    QCOMPARE(printed, QStringLiteral("[ 42 ]\n43\n42\n< 42 >\n"));
    QCOMPARE(window_->form()->lb_ShowDisposingFile->text(), KeyHintText()); // no error
}

// The pointer as the desktop reports it, in every context that has the variables.
void Dialogs::pointerOfTheDesktop() {
    desktop_.pointerX = 12;
    desktop_.pointerY = 345;
    const QString printed = runInWindow(*window_, QStringLiteral("printf(var_mouse)\nint s = var_mousex + var_mousey\n"
                                                                 "printf(s)\ndouble h = var_mousey / 2\nprintf(h)\n"
                                                                 "printf(var_mousex + \"/\" + var_icnt)"));
    QCOMPARE(printed, QStringLiteral("12,345\n357\n172.5\n12/6\n"));
}

// A console run has no window: it reads the pointer and the clipboard of the X server all the same.
void Dialogs::consoleReadsTheDesktop() {
    QProcess clipboardOwner; // xclip keeps serving the text from a child of its own
    clipboardOwner.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    clipboardOwner.write("从别的程序复制");
    clipboardOwner.closeWriteChannel();
    QVERIFY(clipboardOwner.waitForFinished(10000));
    const QString script =
        WriteFile(home_.path(), QStringLiteral("desktop.rvx"), "printf(var_mouse)\nprintf(var_clipboard)\n");
    for (const QPoint& at : {QPoint(0, 0), QPoint(100, 200)}) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        const ConsoleResult result = RunConsole(script);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QStringLiteral("%1,%2\n从别的程序复制\n").arg(at.x()).arg(at.y()));
    }
}

void Dialogs::endlessInputEndsTheQuestion_data() {
    QTest::addColumn<QString>("question");
    QTest::newRow("input") << R"(string a = input("Name?"))";
    QTest::newRow("message") << R"(int a = message("Go?","Yes","No"))";
}

// A line on standard input is read up to the longest text a script may hold; one that goes on beyond (here
// without end) ends the question with the memory message, where it took all the memory before.
void Dialogs::endlessInputEndsTheQuestion() {
    QFETCH(QString, question);
    ProgramOptions options;
    const QString script =
        WriteFile(home_.path(), QStringLiteral("endless.rvx"), (question + "\nprintf(\"went on\")").toUtf8());
    options.arguments = QStringList{QStringLiteral("--console"), script};
    options.standardInputFile = QStringLiteral("/dev/zero");
    const ConsoleResult result = RunProgram(options, 120000);
    QVERIFY2(!result.timedOut, "the question read on without end");
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err.trimmed(), script + QStringLiteral(":1: 第1行有误：") + question + QStringLiteral(" 内存不足"));
    QVERIFY(!result.out.contains(QStringLiteral("went on")));
}

// On a terminal the password mode hides what is typed; other input shows it.
void Dialogs::terminalMasksPasswords() {
    const QString script =
        WriteFile(home_.path(), QStringLiteral("terminal.rvx"),
                  "string p = input(\"Password?\",\"*\")\nint n = strlen(p)\nprintf(\"length \" + n)\n"
                  "string q = input(\"Name?\")\nprintf(\"=\" + q)\n"
                  "int r = message(\"Go?\",\"Yes\",\"No\")\nprintf(r)\n");
    const Terminal terminal = runOnTerminal(
        home_.path(), script, {{"Password?", "hunter2"}, {"Name?", "Bob"}, {"Go?", "maybe"}, {"Go?", "no"}});
    QCOMPARE(terminal.exitCode, 0);
    QVERIFY2(!terminal.output.contains(QStringLiteral("hunter2")), qPrintable(terminal.output));
    QVERIFY2(terminal.output.contains(QStringLiteral("length 7")), qPrintable(terminal.output));
    QVERIFY2(terminal.output.contains(QStringLiteral("⏎Bob")), qPrintable(terminal.output)); // echoed
    QVERIFY2(terminal.output.contains(QStringLiteral("=Bob")), qPrintable(terminal.output));
    // "maybe" names no button: asked again; "no" is the second button's text.
    QCOMPARE(terminal.output.count(QStringLiteral("Go? [0] Yes [1] No")), 2);
    QVERIFY2(terminal.output.trimmed().endsWith(QStringLiteral("1")), qPrintable(terminal.output));
}

RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(Dialogs)
#include "tst_dialogs.moc"
