// The hotkeys the user chooses: which key sequences the desktop can take, the keys the settings file gives (absent:
// the default, empty: off), the settings page's editors changing them at once, and a key that another program
// holds marked on the page and in the status line. Against the recording desktop.
#include "shell/hotkeychoice.h"
#include "shell/hotkeyids.h"
#include "shell/statusline.h"
#include "windowfixture.h"

#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <ui_mainwindow.h>

namespace {

// The editor of a hotkey, on the settings page brought to the front as a user does.
QKeySequenceEdit* editorOf(MainWindow& window, const char* settingKey) {
    window.form()->tabWidget->setCurrentIndex(1);
    return window.findChild<QKeySequenceEdit*>(QStringLiteral("kEdt_") + QLatin1String(settingKey));
}

QString registrations(const FilesDesktop& desktop) {
    QStringList list;
    for (const std::string& call : desktop.calls())
        if (call.rfind("registerHotkey", 0) == 0 || call.rfind("unregisterHotkey", 0) == 0)
            list << QString::fromStdString(call);
    return list.join(", ");
}

} // namespace

class HotkeyChoice : public QObject {
    Q_OBJECT
private slots:
    void desktopKeys_data();
    void desktopKeys();
    void keysFromTheSettings();
    void editorChangesAKeyAtOnce();
    void heldKeyIsMarked();
};

void HotkeyChoice::desktopKeys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("virtualKey"); // 0: refused
    QTest::addColumn<unsigned>("modifiers");
    const unsigned ctrl = platform::kHotkeyCtrl, alt = platform::kHotkeyAlt, shift = platform::kHotkeyShift;
    QTest::newRow("ctrl alt letter") << "Ctrl+Alt+R" << int('R') << (ctrl | alt);
    QTest::newRow("function key alone") << "F9" << 0x78 << 0u;
    QTest::newRow("windows key and digit") << "Meta+5" << int('5') << unsigned(platform::kHotkeyMeta);
    QTest::newRow("shifted punctuation is its key") << "Ctrl+!" << int('1') << (ctrl | shift);
    QTest::newRow("main-row minus") << "Ctrl+-" << 0xBD << ctrl;
    QTest::newRow("a letter alone types") << "A" << 0 << 0u;
    QTest::newRow("shift does not stop it typing") << "Shift+A" << 0 << 0u;
    QTest::newRow("two keys in a row") << "Ctrl+E, Ctrl+W" << 0 << 0u;
    QTest::newRow("a key without a code") << "Ctrl+Media Play" << 0 << 0u;
}

void HotkeyChoice::desktopKeys() {
    QFETCH(QString, keys);
    QFETCH(int, virtualKey);
    QFETCH(unsigned, modifiers);
    int key = -1;
    unsigned int mods = ~0u;
    QString why;
    const bool taken = DesktopHotkeyOf(QKeySequence(keys, QKeySequence::PortableText), key, mods, &why);
    QCOMPARE(taken, virtualKey != 0);
    if (taken) {
        QCOMPARE(key, virtualKey);
        QCOMPARE(mods, modifiers);
    } else {
        QVERIFY(!why.isEmpty());
    }
}

// Absent keys are the defaults, an empty one is off, and the window's texts name the keys in force.
void HotkeyChoice::keysFromTheSettings() {
    ProgramHome home;
    home.write("Rendavoxil.rvs", "HotkeyRun=Ctrl+Alt+R\r\nHotkeyPointer=\r\nCtrl_3=y\r\nHotkeyFile_3=F9\r\n");
    FilesDesktop desktop;
    auto window = OpenWindow(home, desktop);
    QCOMPARE(registrations(desktop), QString("unregisterHotkey 1, registerHotkey 2 81, registerHotkey 3 82 +3, "
                                             "registerHotkey 4 87, registerHotkey 5 75, registerHotkey 9 120 +0"));
    const QString hint = window->form()->lb_ShowDisposingFile->text();
    QVERIFY2(hint.contains(">Ctrl+Alt+R</span>执行下列指令") && hint.contains(">(无快捷键)</span>获取鼠标当前坐标"),
             qPrintable(hint));
    QCOMPARE(window->runButton()->text(), QStringLiteral("执行指令(Ctrl+Alt+R)"));
    QVERIFY(editorOf(*window, "HotkeyPointer")->keySequence().isEmpty());
    QVERIFY(window->form()->label_15->text().contains(">F9</span> 执行该文件指令"));
    // A default stays as the form has it.
    QVERIFY(
        window->form()->label_13->text().contains(">Ctrl+</span><span style=\" font-size:10pt; color:#ff0000;\">1<"));
}

void HotkeyChoice::editorChangesAKeyAtOnce() {
    ProgramHome home;
    home.write("Rendavoxil.rvs", "");
    FilesDesktop desktop;
    auto window = OpenWindow(home, desktop);
    desktop.clearCalls();
    QKeySequenceEdit* run = editorOf(*window, "HotkeyRun");
    run->setFocus();
    QTest::keyClick(run, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(registrations(desktop), QString("registerHotkey 3 82 +3"));
    QVERIFY(home.read("Rendavoxil.rvs").contains("HotkeyRun=Ctrl+Alt+R\r\n"));
    // The editor shows the key taken, not the ", ..." it adds while it waits for more keys.
    QCOMPARE(run->findChild<QLineEdit*>()->text(), QKeySequence("Ctrl+Alt+R").toString(QKeySequence::NativeText));
    QVERIFY(KeyHintText().contains("Ctrl+E")); // the defaults' hint is unchanged...
    window->ShowSoftWindow();
    QCOMPARE(window->runButton()->text(), QStringLiteral("执行指令(Ctrl+Alt+R)"));

    // Off: released, and written empty.
    desktop.clearCalls();
    QTest::mouseClick(window->findChild<QPushButton*>("pBtn_Off_HotkeyRunClipboard"), Qt::LeftButton);
    QCOMPARE(registrations(desktop), QString("unregisterHotkey 4"));
    QVERIFY(home.read("Rendavoxil.rvs").contains("HotkeyRunClipboard=\r\n"));

    // Refused: a key that types alone, and a key another hotkey has; the key in force stays.
    desktop.clearCalls();
    QLabel* problems = window->findChild<QLabel*>("lb_HotkeyProblems");
    QKeySequenceEdit* stop = editorOf(*window, "HotkeyStop");
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_A);
    QVERIFY2(problems->text().contains("打字的键"), qPrintable(problems->text()));
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY2(problems->text().contains("已用于“执行编辑栏中的指令”"), qPrintable(problems->text()));
    QCOMPARE(stop->keySequence(), QKeySequence("Ctrl+Q"));
    QCOMPARE(registrations(desktop), QString());
}

// Ctrl+E held by another program: said on the page and in the status line; moved to Ctrl+Alt+R, it works and
// the status line shows the keys again.
void HotkeyChoice::heldKeyIsMarked() {
    ProgramHome home;
    home.write("Rendavoxil.rvs", "");
    FilesDesktop desktop;
    desktop.takenHotkeys.insert({'E', platform::kHotkeyCtrl});
    auto window = OpenWindow(home, desktop);
    QLabel* status = window->form()->lb_ShowDisposingFile;
    QVERIFY2(status->text().contains("Ctrl+E(执行编辑栏中的指令) 已被其他程序占用"), qPrintable(status->text()));
    QLabel* problems = window->findChild<QLabel*>("lb_HotkeyProblems");
    QVERIFY2(problems->text().contains("已被其他程序占用"), qPrintable(problems->text()));
    QKeySequenceEdit* run = editorOf(*window, "HotkeyRun");
    run->setFocus();
    QTest::keyClick(run, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(problems->text(), QString());
    QVERIFY2(status->text().contains(">Ctrl+Alt+R</span>执行下列指令"), qPrintable(status->text()));
}

QTEST_MAIN(HotkeyChoice)
#include "tst_hotkeychoice.moc"
