// The debugger in the window on a real X server: breakpoints set by clicking the margin beside the editor's
// lines, a run that pauses at them with its line marked and its variables shown, step, continue, stop while
// paused, the pause button, breakpoints that follow edits and stay with their script, hotkey runs that pause
// only when the editor shows their script, and a line error that leaves the variables in view.
#include "shell/chineseinterface.h"
#include "shell/debuggerpanel.h"
#include "shell/hotkeyids.h"
#include "shell/hotkeys.h"
#include "shell/scripteditor.h"
#include "support/loopscript.h"
#include "support/privatedesktop.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest>
#include <ui_mainwindow.h>

namespace {

ScriptEditor* editorOf(MainWindow& window) {
    return static_cast<ScriptEditor*>(window.editor());
}

void clickMargin(MainWindow& window, int line) {
    ScriptEditor* editor = editorOf(window);
    const QRect place = editor->marginRectOfLine(line);
    QVERIFY2(place.isValid(), qPrintable(QString::number(line)));
    QTest::mouseClick(editor->margin(), Qt::LeftButton, Qt::NoModifier, place.center());
}

// The variables view as "store: name=value" lines, the stores that hold none left out.
QStringList variablesShown(MainWindow& window) {
    QStringList shown;
    QTreeWidget* view = window.debugger()->variablesView();
    for (int s = 0; s < view->topLevelItemCount(); ++s) {
        const QTreeWidgetItem* store = view->topLevelItem(s);
        for (int v = 0; v < store->childCount(); ++v)
            shown << store->text(0).section(QLatin1Char(' '), 0, 0) + QStringLiteral(": ") + store->child(v)->text(0) +
                         QLatin1Char('=') + store->child(v)->text(1);
    }
    return shown;
}

// Whether the names of the five stores fit their column (they were cut to "s…" while the view was narrow).
bool storeNamesWhole(QTreeWidget& view) {
    for (int s = 0; s < view.topLevelItemCount(); ++s)
        if (view.fontMetrics().horizontalAdvance(view.topLevelItem(s)->text(0)) + view.indentation() >
            view.columnWidth(0))
            return false;
    return true;
}

// The lines the editor marks (the paused line, a failed line), 1-based.
QList<int> markedLines(MainWindow& window) {
    QList<int> lines;
    for (const QTextEdit::ExtraSelection& mark : window.editor()->extraSelections())
        lines << mark.cursor.blockNumber() + 1;
    return lines;
}

} // namespace

class DebuggerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PrepareChineseInterface(*qApp); }

    void breakpointsStepContinueAndStop() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        DebuggerPanel* debugger = window->debugger();
        QVERIFY(storeNamesWhole(*debugger->variablesView()));
        window->editor()->setPlainText(LoopScript());
        clickMargin(*window, 4);
        clickMargin(*window, 6);
        clickMargin(*window, 6); // a second click clears it
        clickMargin(*window, 1);
        QCOMPARE(window->editorController().breakpoints(), (QSet<int>{1, 4}));

        window->runButton()->click();
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(editorOf(*window)->pausedLine(), 1);
        QCOMPARE(markedLines(*window), QList<int>{1});
        QVERIFY(window->statusLine().text().contains(QStringLiteral("编辑栏第1行")));
        QCOMPARE(variablesShown(*window), QStringList());
        QVERIFY(debugger->continueButton()->isEnabled() && !debugger->pauseButton()->isEnabled());

        debugger->continueButton()->click();
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(editorOf(*window)->pausedLine(), 4);
        QCOMPARE(variablesShown(*window), QStringList{"int: i=0"});
        QVERIFY(storeNamesWhole(*debugger->variablesView()));
        // F10: the next statement, printf(i) on the same line, after i++.
        QTest::keyClick(window.get(), Qt::Key_F10);
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(variablesShown(*window), QStringList{"int: i=1"});
        QCOMPARE(editorOf(*window)->pausedLine(), 4);
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QString());
        // F5: round the loop to the breakpoint again; the output printed meanwhile is in the pane.
        QTest::keyClick(window.get(), Qt::Key_F5);
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(variablesShown(*window), QStringList{"int: i=1"});
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("1\n"));

        // Ctrl+Q stops the paused run at once (bench_pausestop measures how soon).
        desktop.pressHotkey(kHotkeyCtrlQ);
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(!window->instructionThread().isRunning());
        QVERIFY(!debugger->paused());
        QCOMPARE(editorOf(*window)->pausedLine(), 0);
        QVERIFY(markedLines(*window).isEmpty());
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("1\n"));
        QVERIFY(!debugger->pauseButton()->isEnabled() && !debugger->continueButton()->isEnabled());
        // The last pause's variables stay in view.
        QCOMPARE(variablesShown(*window), QStringList{"int: i=1"});
    }

    void pauseButtonAndLongValues() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        DebuggerPanel* debugger = window->debugger();
        window->editor()->setPlainText(QStringLiteral("string s = \"%1\"\nstrlist l = {\"a\",\"b\"}\ndouble d = 2.5\n"
                                                      "int n = 0\nwhile(n >= 0)\n{\nn++\n}")
                                           .arg(QString(500, QLatin1Char('x'))));
        window->runButton()->click();
        QTRY_VERIFY(window->instructionThread().isRunning());
        QTRY_VERIFY(debugger->pauseButton()->isEnabled());
        QTest::qWait(100); // into the loop
        debugger->pauseButton()->click();
        QTRY_VERIFY(debugger->paused());
        const QStringList shown = variablesShown(*window);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.at(1).startsWith(QStringLiteral("int: n=")));
        QCOMPARE(shown.at(2), QStringLiteral("double: d=2.5"));
        QCOMPARE(shown.at(3), QStringLiteral("strlist: l={\"a\",\"b\"}"));
        // The long text: cut in the row, whole in the tooltip.
        const QTreeWidgetItem* s = debugger->variablesView()->topLevelItem(0)->child(0);
        QVERIFY(s->text(1).size() < 500);
        QVERIFY(s->text(1).endsWith(QChar(0x2026)));
        QCOMPARE(s->toolTip(1).remove(QLatin1Char('\n')), QString(500, QLatin1Char('x')));
        // Paused, the run stays where it is.
        const QString before = shown.at(1);
        QTest::qWait(150);
        QCOMPARE(variablesShown(*window).at(1), before);
        debugger->continueButton()->click();
        QTRY_VERIFY(!debugger->paused());
        QTRY_VERIFY(debugger->pauseButton()->isEnabled());
        window->runs().StopInstructionRun();
        QTRY_VERIFY(window->runButton()->isEnabled());
    }

    void lineErrorKeepsTheVariablesAndMarksItsLine() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        window->editor()->setPlainText(QStringLiteral("int a = 5\n\nstring s = \"t\"\nfoo\nprintf(a)"));
        window->runButton()->click();
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(window->statusLine().text().contains(QStringLiteral("第3行有误：foo")));
        QCOMPARE(variablesShown(*window), (QStringList{"string: s=t", "int: a=5"}));
        QCOMPARE(markedLines(*window), QList<int>{4});
        QCOMPARE(editorOf(*window)->pausedLine(), 0);
    }

    void breakpointsFollowEditsAndStayWithTheirScript() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "printf(1)\nprintf(2)\nprintf(3)");
        home.write(QStringLiteral("RVXFiles/other.rvx"), "printf(\"o\")");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        EditorController& editor = window->editorController();
        clickMargin(*window, 2);
        // A line break typed above moves it down, one typed at the start of its own line too; undo moves it
        // back; typing on its line keeps it there.
        window->editor()->setTextCursor(QTextCursor(window->editor()->document()));
        QTest::keyClick(window->editor(), Qt::Key_Return);
        QCOMPARE(editor.breakpoints(), QSet<int>{3});
        window->editor()->setTextCursor(QTextCursor(window->editor()->document()->findBlockByNumber(2)));
        QTest::keyClick(window->editor(), Qt::Key_Return);
        QCOMPARE(editor.breakpoints(), QSet<int>{4});
        QTest::keyClicks(window->editor(), QStringLiteral("x"));
        QCOMPARE(editor.breakpoints(), QSet<int>{4});
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(1)\nprintf(2)\nprintf(3)"));
        QCOMPARE(editor.breakpoints(), QSet<int>{2});
        // F9 on the caret's line.
        QTextCursor third(window->editor()->document()->findBlockByNumber(2));
        window->editor()->setTextCursor(third);
        QTest::keyClick(window.get(), Qt::Key_F9);
        QCOMPARE(editor.breakpoints(), (QSet<int>{2, 3}));
        // Deleting a line takes its breakpoint.
        QTextCursor line(window->editor()->document()->findBlockByNumber(1));
        line.select(QTextCursor::BlockUnderCursor);
        line.removeSelectedText();
        QCOMPARE(editor.breakpoints(), QSet<int>{2});
        QCOMPARE(editorOf(*window)->marginRectOfLine(2).isValid(), true);

        // Another script has its own; coming back brings these again.
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("other"));
        QVERIFY(editor.breakpoints().isEmpty());
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("default"));
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(1)\nprintf(2)\nprintf(3)"));
        QCOMPARE(editor.breakpoints(), QSet<int>{2}); // as they were for the text when it was left
    }

    void hotkeyRunsPauseOnlyForTheScriptShown() {
        ProgramHome home;
        const QString shown = home.write(QStringLiteral("RVXFiles/default.rvx"), "printf(1)\nprintf(2)");
        const QString other = home.write(QStringLiteral("RVXFiles/other.rvx"), "printf(3)\nprintf(4)");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        DebuggerPanel* debugger = window->debugger();
        clickMargin(*window, 2);
        const auto runDigit = [&](int index, const QString& path) {
            window->findChild<QLineEdit*>(QStringLiteral("lEdt_KeyToPerform_") + DigitOfHotkeyIndex(index))
                ->setText(path);
            desktop.pressHotkey(DigitHotkeyId(index));
        };
        runDigit(1, other); // a script the editor does not show runs through line 2
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("3\n4\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(!debugger->paused());

        runDigit(0, shown); // the editor's own script stops there
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(editorOf(*window)->pausedLine(), 2);
        debugger->continueButton()->click();
        QTRY_VERIFY(window->runButton()->isEnabled());
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("1\n2\n"));

        // Changed in the editor, it is not the file's text any more: the file runs through.
        QTest::keyClicks(window->editor(), QStringLiteral("// "));
        runDigit(0, shown);
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("1\n2\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(!debugger->paused());

        // Ctrl+W with the editor's whole text copied pauses; with another text it does not.
        QGuiApplication::clipboard()->setText(window->editor()->toPlainText());
        desktop.pressHotkey(kHotkeyCtrlW);
        QTRY_VERIFY(debugger->paused());
        QCOMPARE(editorOf(*window)->pausedLine(), 2);
        debugger->continueButton()->click();
        QTRY_VERIFY(window->runButton()->isEnabled());
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("2\n"));
        QGuiApplication::clipboard()->setText(QStringLiteral("printf(5)\nprintf(6)"));
        desktop.pressHotkey(kHotkeyCtrlW);
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("5\n6\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(!debugger->paused());
    }

    // The user guide's pictures: written into the folder RVX_GUIDE_SHOTS names (tools/guide-screenshots.sh).
    void guideScreenshots() {
        const QString folder = qEnvironmentVariable("RVX_GUIDE_SHOTS");
        if (folder.isEmpty()) QSKIP("RVX_GUIDE_SHOTS names no folder");
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->editor()->setPlainText(QStringLiteral("string name = \"订单\"\nstrlist items = {\"苹果\",\"梨\"}\n"
                                                      "int total = 0\nloop(3)\n{\n    total = total + 10\n"
                                                      "    printf(name + total)\n}\nprintf(\"完成\")"));
        clickMargin(*window, 7);
        window->runButton()->click();
        QTRY_VERIFY(window->debugger()->paused());
        window->debugger()->continueButton()->click();
        QTRY_VERIFY(window->debugger()->paused());
        QTest::qWait(200);
        QVERIFY(window->grab().save(folder + QStringLiteral("/debugger-paused.png")));
        window->runs().StopInstructionRun();
        QTRY_VERIFY(window->runButton()->isEnabled());

        window->editor()->setPlainText(
            QStringLiteral("int total = 20\nstring unit = \"元\"\nprintf(total + unit)\ntotl = total + 1"));
        window->runButton()->click();
        QTRY_VERIFY(window->runButton()->isEnabled());
        QTest::qWait(200);
        QVERIFY(window->grab().save(folder + QStringLiteral("/debugger-error.png")));
    }
};

// Real windows of other tests on a shared display could take the focus or a key meant for them.
RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(DebuggerTest)
#include "tst_debugger.moc"
