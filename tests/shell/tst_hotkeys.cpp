// What the window does when its system-wide hotkeys are pressed (delivered by the recording platform),
// the digit hotkeys' check boxes, and the release of every hotkey when the window goes.
#include "platform/fake/fakeplatform.h"
#include "runtime/startupvalues.h"
#include "shell/hotkeyids.h"
#include "shell/hotkeys.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"
#include "shell/statusline.h"
#include "support/privatedesktop.h"
#include "support/scriptharness.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <ui_mainwindow.h>

namespace {

// The text is written as UTF-8, and the file is closed when the function returns, so the script is
// complete on disk before a hotkey can start it.
QString writeScript(const QString& dir, const QString& name, const QString& text) {
    const QString path = dir + "/" + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    return path;
}

// Answers the next message box and keeps its title and text.
void answerNextMessageBox(QString& title, QString& text) {
    // The timer fires inside the event loop of the message box, so this must be called before the
    // action that opens the box. The lambda keeps references: title and text have to live until
    // the box is answered.
    QTimer::singleShot(0, [&] {
        // The box may not be the active modal widget yet when the timer fires, hence the waiting
        // check.
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
}

// A single statement that is still busy when the next keys are pressed, so the test has to stop
// it.
const QString kLongRun = QStringLiteral("keyboard(\"f12*100000\")");

} // namespace

// Keys are pressed on the fake desktop, and the tests look at the window's widgets, the run and
// the calls the desktop recorded. Each test gets a new directory and window, while the desktop is
// shared by them all.
class Hotkeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clipboardQuoteRule_data();
    void clipboardQuoteRule();
    void runAndStopKeys();
    void digitHotkeyRunsItsFile();
    void digitHotkeyStartsEvenDuringARun();
    void digitHotkeyWithMissingFile_data();
    void digitHotkeyWithMissingFile();
    void pointerPositionIntoEditor_data();
    void pointerPositionIntoEditor();
    void showWindowKey();
    void digitCheckBoxesSwitchAtOnce();
    void releasedWhenWindowGoes();

private:
    // The form is looked up through window_ at each call because some tests replace the window,
    // which would leave a stored reference dangling.
    Ui::MainWindow& form() { return *window_->form(); }
    QString printed() { return form().tEdt_Printf->toPlainText(); }

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared before window_, so that it is destroyed after the window, which works on it by
    // reference.
    platform::fake::FakePlatform desktop_;
    std::unique_ptr<MainWindow> window_;
};

// Runs before every test and every data row. The directory is set before the window is built,
// because the window takes its settings from there at its start.
void Hotkeys::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    UseProgramDirectory(dir_->path(), dir_->path() + "/rendavoxil");
    // The previous test's window released its hotkeys on this same desktop, and those calls must
    // not be counted here.
    desktop_.clearCalls();
    window_ = std::make_unique<MainWindow>(desktop_);
    window_->instructionThread().setStartDelay(0);
}

// Runs after a failed test as well. The run is stopped while its window still exists, and window_
// must not be null here.
void Hotkeys::cleanup() {
    window_->runs().StopInstructionRun();
    window_.reset();
}

void Hotkeys::clipboardQuoteRule_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("script");
    QTest::newRow("between the quotes") << "\"printf(1)\"  "
                                        << "printf(1)";
    // The inner quote stays and the text behind the last one goes: from "a"b"c the characters 1 to
    // 3 are kept.
    QTest::newRow("up to the last quote") << "\"a\"b\"c"
                                          << "a\"b";
    QTest::newRow("only a leading quote") << "\"printf(2)"
                                          << "printf(2)";
    // The first character is a blank, so the quote rule does not apply and the blanks at both ends
    // are kept.
    QTest::newRow("no leading quote: as copied") << "  printf(\"x\")  "
                                                 << "  printf(\"x\")  ";
    // The same quote is the first and the last one, which leaves an empty script.
    QTest::newRow("lone quote") << "\""
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void Hotkeys::clipboardQuoteRule() {
    QFETCH(QString, clipboard);
    QTEST(ClipboardScriptText(clipboard), "script");
}

void Hotkeys::runAndStopKeys() {
    form().tEdt_ExecuteText->setPlainText("printf(\"from editor\")");
    desktop_.pressHotkey(kHotkeyCtrlE);
    QTRY_COMPARE(printed(), QString("from editor\n"));
    // The button is enabled again when the run is over. Without this wait the next key could fall
    // into the run and be ignored.
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());

    QApplication::clipboard()->setText("\"printf(\"from clipboard\")\"");
    desktop_.pressHotkey(kHotkeyCtrlW);
    // The text is compared whole, so the output of the run before must be gone.
    QTRY_COMPARE(printed(), QString("from clipboard\n"));
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());

    // During a run Ctrl+E and Ctrl+W do nothing; Ctrl+Q stops it and brings the key hint back.
    form().tEdt_ExecuteText->setPlainText(kLongRun);
    desktop_.pressHotkey(kHotkeyCtrlE);
    QTRY_VERIFY(window_->instructionThread().isRunning());
    QVERIFY(!form().pBtn_ExecuteInstruction->isEnabled());
    QApplication::clipboard()->setText("printf(\"not run\")");
    desktop_.pressHotkey(kHotkeyCtrlW);
    desktop_.pressHotkey(kHotkeyCtrlE);
    // The list still holds only the long statement: neither key replaced it or added to it.
    QCOMPARE(window_->instructionThread().instructions().snapshot(), QStringList{kLongRun});
    // Another text is put there first, so that the hint found below must have been written by the
    // stop.
    form().lb_ShowDisposingFile->setText("something else");
    desktop_.pressHotkey(kHotkeyCtrlQ);
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());
    QVERIFY(!window_->instructionThread().isRunning());
    QCOMPARE(form().lb_ShowDisposingFile->text(), KeyHintText());
    QVERIFY(!printed().contains("not run"));
}

void Hotkeys::digitHotkeyRunsItsFile() {
    // "\" separates folders in the program's paths.
    const QString path = writeScript(dir_->path(), "three.rvx", "printf(\"from ctrl 3\")");
    // The desktop is told the path with "/", while the line edit gets it with "\", so the run only
    // starts if the program converts it.
    desktop_.existingPaths.insert(path.toStdString());
    form().lEdt_KeyToPerform_3->setText(QString(path).replace('/', '\\'));
    // The digit ids follow one another from Ctrl+1, so adding 2 gives Ctrl+3. Ctrl+0 comes last,
    // after Ctrl+9.
    desktop_.pressHotkey(kHotkeyCtrlDigit1 + 2);
    QTRY_COMPARE(printed(), QString("from ctrl 3\n"));
}

void Hotkeys::digitHotkeyStartsEvenDuringARun() {
    // The run going on stops, and the file runs whole, from its first statement.
    const QString path = writeScript(dir_->path(), "zero.rvx",
                                     "printf(\"H1\")\nprintf(\"H2\")\nprintf(\"H3\")\nprintf(\"H4\")\n"
                                     "printf(\"H5\")\nprintf(\"H6\")");
    desktop_.existingPaths.insert(path.toStdString());
    form().lEdt_KeyToPerform_0->setText(path);
    // Thirty rounds of 100 ms take about three seconds, so after the 250 ms below the loop is
    // still in its first rounds.
    window_->runs().StartInstructionRun("int k = 0\nloop(30)\n{\nk++\nmsleep(100)\n}");
    QTRY_VERIFY(window_->instructionThread().isRunning());
    QTest::qWait(250);
    desktop_.pressHotkey(kHotkeyCtrlDigit0);
    // Six separate statements make it visible if the first ones are lost or the new run is cut
    // short by the stop of the old one.
    QTRY_COMPARE(printed(), QString("H1\nH2\nH3\nH4\nH5\nH6\n"));
    QTRY_VERIFY(form().pBtn_ExecuteInstruction->isEnabled());
}

void Hotkeys::digitHotkeyWithMissingFile_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << "";
    QTest::newRow("missing") << "/no/such/file.rvx";
}

void Hotkeys::digitHotkeyWithMissingFile() {
    QFETCH(QString, path);
    form().lEdt_KeyToPerform_7->setText(path);
    QString title, text;
    // Has to be set up before the key is pressed, because the box holds up pressHotkey() until it
    // is answered.
    answerNextMessageBox(title, text);
    desktop_.pressHotkey(kHotkeyCtrlDigit1 + 6);
    // Both strings are still empty if no box appeared, so these comparisons also prove that there
    // was one.
    QCOMPARE(title, QString("注意："));
    QCOMPARE(text, QString("文件不存在!"));
    QVERIFY(!window_->instructionThread().isRunning());
}

void Hotkeys::pointerPositionIntoEditor_data() {
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<QString>("expected");
    // Positions 1 to 3 of "abcd" select "bc", which is replaced by "123,45". In the next row both
    // positions are 2 and nothing is removed.
    QTest::newRow("replaces the selection") << 1 << 3 << "a123,45d";
    QTest::newRow("inserts at the caret") << 2 << 2 << "ab123,45cd";
}

void Hotkeys::pointerPositionIntoEditor() {
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    // The desktop's pointer, which on Wayland the toolkit does not know outside its own windows.
    desktop_.pointerX = 123;
    desktop_.pointerY = 45;
    QTextEdit* editor = form().tEdt_ExecuteText;
    editor->setPlainText("abcd");
    QTextCursor cursor = editor->textCursor();
    // The first call moves anchor and caret together, and the second moves only the caret, which
    // makes the selection.
    cursor.setPosition(selectionStart);
    cursor.setPosition(selectionEnd, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection reaches the editor only through this call.
    editor->setTextCursor(cursor);
    window_->hide(); // works while the window is hidden
    desktop_.pressHotkey(kHotkeyCtrlM);
    QTEST(editor->toPlainText(), "expected");
}

void Hotkeys::showWindowKey() {
    window_->hide();
    desktop_.pressHotkey(kHotkeyCtrlK);
    QVERIFY(window_->isVisible());
    QCOMPARE(window_->size(), window_->startupSize());
    // The window's own focus widget is asked for, because it is known even when the window is not
    // active.
    QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(form().lEdt_RunRbFile));
    // Whether the window manager grants the activation is its own affair (the X11 test sees it happen);
    // when it has not, the program asks the desktop once more, as the user's own request.
    const QString askedAgain = QString("showWindow %1").arg(window_->winId());
    QTRY_VERIFY(window_->isActiveWindow() || CallsOf(desktop_).contains(askedAgain));
}

void Hotkeys::digitCheckBoxesSwitchAtOnce() {
    const QString settings = startupValues().settingsFilePath;
    desktop_.clearCalls();
    form().cBox_KeyToPerform_3->click();
    // The whole list is compared, so one click makes exactly one call: id 9 with key code 51, the
    // character "3". Ctrl+0 below is id 16 with code 48.
    QCOMPARE(CallsOf(desktop_), QStringList{"registerHotkey 9 51"});
    QCOMPARE(readSetting(ReadSettingsText(settings), "Ctrl_3"), QString("y"));
    form().cBox_KeyToPerform_0->click();
    QCOMPARE(CallsOf(desktop_).last(), QString("registerHotkey 16 48"));
    desktop_.clearCalls();
    form().cBox_KeyToPerform_3->click();
    QCOMPARE(CallsOf(desktop_), QStringList{"unregisterHotkey 9"});
    QCOMPARE(readSetting(ReadSettingsText(settings), "Ctrl_3"), QString("n"));
    QCOMPARE(readSetting(ReadSettingsText(settings), "Ctrl_0"), QString("y"));

    // The next start registers what the settings switched on.
    window_.reset();
    desktop_.clearCalls();
    window_ = std::make_unique<MainWindow>(desktop_);
    QVERIFY(form().cBox_KeyToPerform_0->isChecked());
    QVERIFY(!form().cBox_KeyToPerform_3->isChecked());
    QVERIFY(CallsOf(desktop_).contains("registerHotkey 16 48"));
    QVERIFY(!CallsOf(desktop_).contains("registerHotkey 9 51"));
}

void Hotkeys::releasedWhenWindowGoes() {
    desktop_.clearCalls();
    window_.reset();
    const QStringList calls = CallsOf(desktop_);
    // The ids run without gaps from Ctrl+M to Ctrl+0. Each must be released, including those of
    // digit keys that were never switched on.
    for (int id = kHotkeyCtrlM; id <= kHotkeyCtrlDigit0; ++id)
        QVERIFY2(calls.contains(QString("unregisterHotkey %1").arg(id)), qPrintable(calls.join(", ")));
    desktop_.pressHotkey(kHotkeyCtrlE); // nothing is delivered to a window that is gone
    // cleanup() uses window_ without a check, so a window has to be there again.
    window_ = std::make_unique<MainWindow>(desktop_);
}

int main(int argc, char** argv) {
    // Must come before QApplication, which connects to the display while it is built. That is why
    // main is written out here instead of using QTEST_MAIN.
    EnsurePrivateDesktop(argc, argv); // the pointer and the focus must stay where this test puts them
    QApplication app(argc, argv);
    Hotkeys test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hotkeys.moc"
