// The desktop statements against the recording platform: which calls they make, in which order, with
// which pauses, and the line errors of bad input.
#include "builtins/desktop/keyboard.h"
#include "builtins/desktop/systemcommands.h"
#include "support/scriptharness.h"

#include <QElapsedTimer>
#include <QtTest>
#include <thread>

namespace {

// Keeps the order of the remaining calls, which the tests compare as well.
QStringList without(const QStringList& calls, const QString& prefix) {
    QStringList kept;
    for (const QString& call : calls)
        if (!call.startsWith(prefix)) kept.append(call);
    return kept;
}

// Gives an empty text when there was no error, so rows can write "" for "ends without error" and
// use the same comparison.
QString lastErrorText(const ScriptResult& result) {
    return result.errors.isEmpty() ? QString() : result.errors.last();
}

} // namespace

// The scripts run in the real interpreter, but harness.desktop records the calls instead of
// carrying them out. Tests therefore set up that desktop before harness.run and read its calls
// afterwards. Pauses are measured on the real clock, mostly as lower bounds, because a busy
// machine may take longer.
class DesktopStatements : public QObject {
    Q_OBJECT
private slots:
    void keyEvents_data();
    void keyEvents();
    void keyErrors_data();
    void keyErrors();
    void keyRepeatPauses();
    void hugeRepeatStopsOnRequest();
    void typeText_data();
    void typeText();
    void typeTextPausesOnce();
    void keyChordSplit_data();
    void keyChordSplit();
    void mouse_data();
    void mouse();
    void doubleClickGap();
    void showWindow_data();
    void showWindow();
    void processesAndCommands();
    void clipboardReachesWindow();
    void httpOpenTarget_data();
    void httpOpenTarget();
    void servicesTheDesktopCannotGive_data();
    void servicesTheDesktopCannotGive();
};

// Key codes: ctrl 17, shift 16, a 65, c 67, keypad 5 101, keypad * 106, keypad + 107, "=" 187.
void DesktopStatements::keyEvents_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    // The releases follow the order of the presses, ctrl first, not the reverse order.
    QTest::newRow("combination releases in written order")
        << "keyboard(\"ctrl+c\")" << QStringList{"key 17 down", "key 67 down", "key 17 up", "key 67 up"};
    QTest::newRow("repeat") << "keyboard(\"a*3\")" << QStringList{"key 65 down", "key 65 up",   "key 65 down",
                                                                  "key 65 up",   "key 65 down", "key 65 up"};
    // The first star is the key and the second one starts the repeat count.
    QTest::newRow("keypad star repeated")
        << "keyboard(\"**2\")" << QStringList{"key 106 down", "key 106 up", "key 106 down", "key 106 up"};
    // A plus with nothing around it is a key, not the separator of a combination.
    QTest::newRow("lone plus is the keypad plus") << "keyboard(\"+\")" << QStringList{"key 107 down", "key 107 up"};
    QTest::newRow("digit is the keypad digit") << "keyboard(\"5\")" << QStringList{"key 101 down", "key 101 up"};
    QTest::newRow("equals is the main-row key") << "keyboard(\"=\")" << QStringList{"key 187 down", "key 187 up"};
    QTest::newRow("names in any letter case") << "keyboard(\"CapsLock\")" << QStringList{"key 20 down", "key 20 up"};
    // The shift key stays down across statements: the runner does not release it between the
    // lines.
    QTest::newRow("down, key, up") << "keyboarddown(\"shift\")\nkeyboard(\"a\")\nkeyboardup(\"shift\")"
                                   << QStringList{"key 16 down", "key 65 down", "key 65 up", "key 16 up"};
    QTest::newRow("combination down only")
        << "keyboarddown(\"ctrl+shift\")" << QStringList{"key 17 down", "key 16 down"};
    // The unknown name is passed over without an error, since keyEvents also demands an empty
    // error list. Releasing the other keys matters more, as they would stay pressed.
    QTest::newRow("combination up skips unknown names")
        << "keyboardup(\"ctrl+nokey+shift\")" << QStringList{"key 17 up", "key 16 up"};
    QTest::newRow("repeat count zero sends nothing") << "keyboard(\"a*0\")" << QStringList{};
    // 99999999999 does not fit a 32-bit integer. The row expects the same as for a count of 0: no
    // keys and no error, not a wrapped-around count.
    QTest::newRow("repeat count beyond an integer sends nothing") << "keyboard(\"a*99999999999\")" << QStringList{};
}

void DesktopStatements::keyEvents() {
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    QVERIFY2(result.errors.isEmpty(), qPrintable(result.errors.join('\n')));
    QCOMPARE(CallsOf(harness.desktop), calls);
}

void DesktopStatements::keyErrors_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    // The error ends the script, so the valid "a" on the second line sends nothing.
    QTest::newRow("unknown single key") << "keyboard(\"foo\")\nkeyboard(\"a\")" << QStringList{}
                                        << "第1行有误：keyboard(\"foo\")(按键无法识别)";
    // Without digits after the star there is no repeat count. The text "a*" is then looked up as a
    // key name, and the "a" in it is not pressed.
    QTest::newRow("empty repeat count looks the whole text up")
        << "keyboard(\"a*\")" << QStringList{} << "第1行有误：keyboard(\"a*\")(按键无法识别)";
    QTest::newRow("trailing plus looks the whole text up")
        << "keyboard(\"a+\")" << QStringList{} << "第1行有误：keyboard(\"a+\")(按键无法识别)";
    // The unknown name ends the presses of each repetition; the releases and the repetitions still happen.
    QTest::newRow("unknown name in a combination")
        << "keyboard(\"ctrl+nokey+c*2\")"
        << QStringList{"key 17 down", "key 17 up", "key 67 up", "key 17 down", "key 17 up", "key 67 up"}
        << "第1行有误：keyboard(\"ctrl+nokey+c*2\")(按键无法识别)";
    // A statement whose argument failed sends nothing: a key the script did not mean must not reach the
    // desktop.
    QTest::newRow("argument error, then unknown key")
        << "keyboard(\"a\"+qq)" << QStringList{} << "第1行有误：qq string参数不正确";
    // The terms around qq are valid and "b" names a real key, but one failed term is enough to
    // send nothing.
    QTest::newRow("argument error, known key")
        << "keyboard(\"\"+qq+\"\"-\"qq\"+\"b\")" << QStringList{} << "第1行有误：qq string参数不正确";
    // An unquoted action is evaluated as a string expression, so the error names the undefined
    // word and not the mouse statement.
    QTest::newRow("undefined action name")
        << "mouse(leftclick)" << QStringList{} << "第1行有误：leftclick string参数不正确";
    QTest::newRow("undefined window name")
        << "showwindow(somewindow)" << QStringList{} << "第1行有误：somewindow string参数不正确";
}

void DesktopStatements::keyErrors() {
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    ScriptHarness harness;
    const ScriptResult result = harness.run(script);
    QCOMPARE(CallsOf(harness.desktop), calls);
    QCOMPARE(lastErrorText(result), error);
}

// typetext hands the whole text to the desktop in one call; bad arguments send nothing.
void DesktopStatements::typeText_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failure"); // what the desktop answers, empty: typed
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    // The emoji lies outside the basic plane and takes two UTF-16 units. Handing the text over
    // whole keeps the pair together.
    QTest::newRow("text expression") << "string who = \"张三\"\ntypetext(\"Hi, \" + who + \"! 😀\")"
                                     << "" << QStringList{"typeText Hi, 张三! 😀"} << "";
    // The comma belongs to the quoted text and does not separate arguments, in contrast to the
    // next row.
    QTest::newRow("a comma inside quotes") << "typetext(\"a,b\")"
                                           << "" << QStringList{"typeText a,b"} << "";
    QTest::newRow("two arguments") << "typetext(\"a\",\"b\")"
                                   << "" << QStringList{} << "第1行有误：typetext(\"a\",\"b\") typetext需1个参数";
    QTest::newRow("argument error") << "typetext(\"a\"+qq)"
                                    << "" << QStringList{} << "第1行有误：qq string参数不正确";
    // The call is recorded although it fails: the desktop was asked and gave its reason, which
    // ends up in the message. The printf behind it is not reached.
    QTest::newRow("the desktop cannot type it")
        << "typetext(\"x\")\nprintf(1)"
        << "没有键" << QStringList{"typeText x"} << "第1行有误：typetext(\"x\") typetext无法输入：没有键";
    // Reported as an unknown form of statement and not as a wrong argument count, unlike
    // clipboard(), which may be empty.
    QTest::newRow("empty parentheses are no typetext")
        << "typetext()"
        << "" << QStringList{} << "第1行有误：typetext() 不存在该指令模式";
}

void DesktopStatements::typeText() {
    QFETCH(QString, script);
    QFETCH(QString, failure);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    ScriptHarness harness;
    // Set before the run, because the recording desktop answers typeText with this text. Empty
    // means that typing succeeds.
    harness.desktop.typeTextFailure = failure.toStdString();
    const ScriptResult result = harness.run(script);
    QCOMPARE(CallsOf(harness.desktop), calls);
    QCOMPARE(lastErrorText(result), error);
    // A row that expects an error must not have printed anything, which shows that the script
    // ended at the failing statement.
    QVERIFY(result.printed.isEmpty() || error.isEmpty());
}

void DesktopStatements::typeTextPausesOnce() {
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    harness.run("typetext(\"" + QString(200, 'a') + "\")\ntypetext(\"b\")");
    const qint64 elapsed = timer.elapsed();
    // Two statements with 50 ms each give the lower bound of 100 ms. A pause after each character
    // would take about 201 * 50 ms, some 10 seconds, far beyond the upper bound.
    QVERIFY2(elapsed >= 2 * 50 && elapsed < 1000, qPrintable(QString::number(elapsed)));
}

void DesktopStatements::keyRepeatPauses() {
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    harness.run("keyboard(\"a*4\")");
    // Four repetitions make at least 200 ms. Only the lower bound is checked.
    QVERIFY2(timer.elapsed() >= 4 * 50, "50 ms after every repetition");
}

void DesktopStatements::hugeRepeatStopsOnRequest() {
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    ScriptResult result;
    // The run blocks its thread, so it gets its own while this one requests the stop. Left alone,
    // a million repetitions with 50 ms pauses would take almost 14 hours.
    std::thread run([&] { result = harness.run("keyboard(\"a*1000000\")"); });
    QTest::qWait(300);
    // What StopInstructionRun does.
    harness.thread->running() = false;
    // Both flags are cleared: the first ends the run, and the second takes away the waiting as
    // well.
    harness.thread->waitEnabled() = false;
    // The result and the recorded calls are written by the other thread, so they may be read only
    // after the join.
    run.join();
    QVERIFY(timer.elapsed() < 2000);
    const int presses = CallsOf(harness.desktop).count("key 65 down");
    // In 300 ms about six repetitions fit, at 50 ms each. The bound of 20 leaves room for slow
    // machines and still proves that the loop ended early.
    QVERIFY2(presses > 0 && presses < 20, qPrintable(QString::number(presses)));
    // Being stopped is not a script error.
    QVERIFY(result.errors.isEmpty());
}

void DesktopStatements::keyChordSplit_data() {
    QTest::addColumn<QString>("specification");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("repeat");
    QTest::newRow("plain") << "ctrl+c"
                           << "ctrl+c" << QString();
    QTest::newRow("repeat") << "a*3"
                            << "a"
                            << "3";
    // The split is made at the second star, because the one in front is the key itself.
    QTest::newRow("keypad star repeated") << "**3"
                                          << "*"
                                          << "3";
    // A single star has no key before it, so it cannot start a repeat count.
    QTest::newRow("keypad star") << "*"
                                 << "*" << QString();
    // With two counts the text is ambiguous and is left unsplit, to be looked up as a whole.
    QTest::newRow("two stars and more parts") << "a*2*3"
                                              << "a*2*3" << QString();
}

void DesktopStatements::keyChordSplit() {
    QFETCH(QString, specification);
    const KeyChord split = SplitKeyChord(specification);
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(split.keys, "keys");
    QTEST(split.repeatText, "repeat");
}

void DesktopStatements::mouse_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    QTest::newRow("move") << "mouse(100,200)" << QStringList{"movePointer 100 200"} << QString();
    // Blanks next to the comma do not matter, but blanks inside a coordinate do, as the last row
    // shows.
    QTest::newRow("move with blanks at the comma")
        << "mouse(100 , 200)" << QStringList{"movePointer 100 200"} << QString();
    QTest::newRow("move to expressions") << "mouse(50*2,300-100)" << QStringList{"movePointer 100 200"} << QString();
    QTest::newRow("left click") << "mouse(\"leftclick\")" << QStringList{"mouseButton left down", "mouseButton left up"}
                                << QString();
    QTest::newRow("left down") << "mouse(\"leftdown\")" << QStringList{"mouseButton left down"} << QString();
    QTest::newRow("left up") << "mouse(\"leftup\")" << QStringList{"mouseButton left up"} << QString();
    QTest::newRow("right click") << "mouse(\"rightclick\")"
                                 << QStringList{"mouseButton right down", "mouseButton right up"} << QString();
    QTest::newRow("full-width comma") << "mouse(\"leftclick，x\")\nmouse(1,1)" << QStringList{}
                                      << "第1行有误：mouse(\"leftclick，x\") 必须以英文逗号分隔参数";
    QTest::newRow("unknown action") << "mouse(\"double\")" << QStringList{}
                                    << "第1行有误：mouse(\"double\") mouse参数不正确";
    // Nothing stands before the comma here, so the text is treated as an unknown action instead of
    // a wrongly separated pair.
    QTest::newRow("full-width comma first counts as unknown")
        << "mouse(\"，x\")" << QStringList{} << "第1行有误：mouse(\"，x\") mouse参数不正确";
    QTest::newRow("blanks inside coordinates are not a move")
        << "mouse(1 + 1, 2)" << QStringList{} << "第1行有误：mouse(1 + 1, 2) mouse参数不正确";
}

void DesktopStatements::mouse() {
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    const ScriptResult result = harness.run(script);
    QCOMPARE(CallsOf(harness.desktop), calls);
    QCOMPARE(lastErrorText(result), error);
    // Failed statements are left out, because the pause is expected after an action that was
    // carried out.
    if (error.isEmpty()) QVERIFY2(timer.elapsed() >= 50, "50 ms after a mouse statement");
}

void DesktopStatements::doubleClickGap() {
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    harness.run("mouse(\"leftdoubleclick\")");
    // Covers the statement as a whole: the wait between the two clicks and the pause at its end.
    QVERIFY(timer.elapsed() >= 250);
    QCOMPARE(CallsOf(harness.desktop), (QStringList{"mouseButton left down", "mouseButton left up",
                                                    "mouseButton left down", "mouseButton left up"}));
}

void DesktopStatements::showWindow_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    // The coordinates count from the window's client area. Its origin is set to 100,50 in
    // showWindow, so 10,10 moves the pointer to 110,60.
    QTest::newRow("by class, pointer at the client offset")
        << "showwindow(\"Jotter\", 10, 10)"
        << QStringList{"findWindow Jotter", "showWindow 7", "clientOrigin 7", "movePointer 110 60"} << QString();
    QTest::newRow("by title") << "showwindow(\"Untitled - Jotter\")"
                              << QStringList{"findWindow Untitled - Jotter", "showWindow 7"} << QString();
    // A window that is not there is no error. After the failed search neither the window nor the
    // pointer is touched.
    QTest::newRow("not found: nothing") << "showwindow(\"Nothing\", 1, 1)" << QStringList{"findWindow Nothing"}
                                        << QString();
    // One argument or three are accepted; a single coordinate is refused before the window is even
    // searched for.
    QTest::newRow("two arguments") << "showwindow(\"a\", 1)" << QStringList{}
                                   << "第1行有误：\"a\", 1 showwindow参数不正确";
    QTest::newRow("four arguments") << "showwindow(\"a\", 1, 2, 3)\nmouse(1,1)" << QStringList{}
                                    << "第1行有误：\"a\", 1, 2, 3 showwindow参数不正确";
}

void DesktopStatements::showWindow() {
    QFETCH(QString, script);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    ScriptHarness harness;
    // Window 7 with its class name, its title and the position of its client area. The rows find
    // it by either name.
    harness.desktop.windows[7] = {"Jotter", "Untitled - Jotter", 100, 50};
    const ScriptResult result = harness.run(script);
    // Reading the pointer position changes nothing on the desktop, so such calls are left out of
    // the comparison.
    QCOMPARE(without(CallsOf(harness.desktop), "pointerPosition"), calls);
    QCOMPARE(lastErrorText(result), error);
}

void DesktopStatements::processesAndCommands() {
    ScriptHarness harness;
    // The script names this process in two spellings. Both requests must reach the desktop as
    // written, and the list must be empty at the end.
    harness.desktop.processes = {"jotter.exe"};
    const ScriptResult result = harness.run("endprocess(\"Jotter.exe\")\n"
                                            "endprocess(\"jotter.exe\")\n"
                                            "shutdown(\"-r now\")\n"
                                            "shutdown(\"\")\n"
                                            "cmd(\"echo 中文\")");
    QVERIFY(result.errors.isEmpty());
    // The program never ends itself; no arguments would power the machine off on Linux.
    QCOMPARE(CallsOf(harness.desktop),
             (QStringList{"terminateProcessByName Jotter.exe skipSelf", "terminateProcessByName jotter.exe skipSelf",
                          "startShutdown -r now", "startCommand echo 中文"}));
    QVERIFY(harness.desktop.processes.empty());
}

void DesktopStatements::clipboardReachesWindow() {
    ScriptHarness harness;
    QStringList texts;
    // Without a receiver object the lambda runs directly in the emitting thread, so no event loop
    // is needed to deliver the texts.
    QObject::connect(harness.thread.get(), &QInstructionThread::ClipboardSetText,
                     [&](const QString& text) { texts.append(text); });
    QElapsedTimer timer;
    timer.start();
    harness.run("clipboard(\"abc\")\nclipboard()");
    // Two statements, so at least twice the 50 ms pause.
    QVERIFY(timer.elapsed() >= 100);
    // clipboard() without an argument still sends a text, the empty one, which clears the
    // clipboard.
    QCOMPARE(texts, (QStringList{"abc", ""}));
}

void DesktopStatements::httpOpenTarget_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("url");
    QTest::newRow("web address") << "https://example.com/a?b=1"
                                 << "https://example.com/a?b=1";
    QTest::newRow("mail") << "mailto:a@example.com"
                          << "mailto:a@example.com";
    // The absolute path becomes a file URL. The blank shows as such because QUrl::toString decodes
    // it for display.
    QTest::newRow("local path") << "/tmp/a b.txt"
                                << "file:///tmp/a b.txt";
    // The target is \tmp\c.txt. The backslashes turn into slashes first, and the path then counts
    // as absolute.
    QTest::newRow("backslash path") << "\\tmp\\c.txt"
                                    << "file:///tmp/c.txt";
    // A bare name stays relative: it has the file scheme but gains no folder.
    QTest::newRow("relative name") << "report.html"
                                   << "file:report.html";
}

void DesktopStatements::httpOpenTarget() {
    QFETCH(QString, target);
    QTEST(HttpOpenTarget(target).toString(), "url");
}

// Each statement that needs a service names it and the desktop when the desktop cannot give it, and does nothing
// else; a statement whose services are all there goes on.
void DesktopStatements::servicesTheDesktopCannotGive_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("service");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    // The common end of the messages. Its last part is the reason that
    // servicesTheDesktopCannotGive passes to makeUnavailable, so the two texts have to agree.
    const QString lacks = QStringLiteral("在此桌面(fake)上不可用：测试的桌面没有它");
    // The enumeration travels through the int column and is cast back in the test, which spares
    // registering it as a meta type.
    const int input = int(platform::Service::Input), windows = int(platform::Service::Windows);
    QTest::newRow("move") << "mouse(1,1)\nmouse(2,2)" << input << QStringList{}
                          << "第1行有误：mouse(1,1) 模拟键鼠" + lacks;
    QTest::newRow("click") << "mouse(\"leftclick\")" << input << QStringList{}
                           << "第1行有误：mouse(\"leftclick\") 模拟键鼠" + lacks;
    QTest::newRow("key") << "keyboard(\"a\")" << input << QStringList{}
                         << "第1行有误：keyboard(\"a\") 模拟键鼠" + lacks;
    QTest::newRow("typing") << "typetext(\"a\")" << input << QStringList{}
                            << "第1行有误：typetext(\"a\") 模拟键鼠" + lacks;
    QTest::newRow("pointer position") << "printf(var_mousex)" << int(platform::Service::Pointer) << QStringList{}
                                      << "第1行有误：var_mousex 读取鼠标位置" + lacks;
    QTest::newRow("window search") << "showwindow(\"Jotter\", 1, 1)" << windows << QStringList{}
                                   << "第1行有误：showwindow(\"Jotter\", 1, 1) 窗口控制" + lacks;
    // The window service works, so the window is found, shown and measured. The missing input
    // service is noticed only at the pointer move, and the steps before it are not undone.
    QTest::newRow("windows there, the pointer cannot follow")
        << "showwindow(\"Jotter\", 1, 1)" << input << QStringList{"findWindow Jotter", "showWindow 7", "clientOrigin 7"}
        << "第1行有误：showwindow(\"Jotter\", 1, 1) 模拟键鼠" + lacks;
    // The message quotes the argument alone, where the mouse and keyboard rows quote the whole
    // statement.
    QTest::newRow("capture") << "captrue(\"a.png\")" << int(platform::Service::ScreenGrab) << QStringList{}
                             << "第1行有误：\"a.png\" 截取屏幕" + lacks;
    QTest::newRow("opener") << "httpopen(\"https://example.com\")" << int(platform::Service::Opener) << QStringList{}
                            << "第1行有误：httpopen(\"https://example.com\") 用默认程序打开" + lacks;
}

void DesktopStatements::servicesTheDesktopCannotGive() {
    QFETCH(QString, script);
    QFETCH(int, service);
    QFETCH(QStringList, calls);
    QFETCH(QString, error);
    ScriptHarness harness;
    harness.desktop.windows[7] = {"Jotter", "Untitled - Jotter", 100, 50};
    // Takes away one service per row; the others stay, so a statement fails only if it needs this
    // one.
    harness.desktop.makeUnavailable(platform::Service(service), "测试的桌面没有它");
    const ScriptResult result = harness.run(script);
    QCOMPARE(CallsOf(harness.desktop), calls);
    // The list must hold exactly this error, so a later statement that ran and failed too would
    // show.
    QCOMPARE(PlainErrors(result), QStringList{error});
}

QTEST_MAIN(DesktopStatements)
#include "tst_desktop.moc"
