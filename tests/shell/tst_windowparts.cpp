// Parts of the window on their own, over the recording platform: the runs with their phases and what they tell
// the rest of the window, and the editor's breakpoints and run marks.
#include "platform/fake/fakeplatform.h"
#include "shell/editorcontroller.h"
#include "shell/runcontroller.h"
#include "shell/scripteditor.h"
#include "shell/statusline.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

struct Runs {
    platform::fake::FakePlatform desktop;
    QWidget window;
    QLabel label;
    QPushButton button;
    QTextEdit pane;
    StatusLine status{label};
    RunController runs{desktop, false, status, button, pane, nullptr, &window};
    QList<RunSource> begun;
    QList<int> failedLines;
    int ended = 0;
    Runs() {
        runs.thread().setStartDelay(0);
        QObject::connect(&runs, &RunController::runBeginning, [this](const RunSource& s) { begun << s; });
        QObject::connect(&runs, &RunController::editorLineFailed, [this](int line) { failedLines << line; });
        QObject::connect(&runs, &RunController::runEnded, [this] { ++ended; });
    }
};

} // namespace

class WindowParts : public QObject {
    Q_OBJECT
private slots:
    void runsTellOfTheirSourceAndTheEditorsFailedLine();
    void aStartDuringARunWaitsForItsEnd();
    void editorMarksAndBreakpoints();
};

void WindowParts::runsTellOfTheirSourceAndTheEditorsFailedLine() {
    Runs r;
    // The editor's text, trimmed of two blank lines: its second statement is on the editor's line 4.
    r.runs.StartInstructionRun("printf(1)\nfoo", {{"s.rvx", 3}, true});
    QCOMPARE(r.runs.runPhase(), RunController::RunPhase::Running);
    QVERIFY(!r.button.isEnabled());
    QTRY_COMPARE(r.ended, 1);
    QCOMPARE(r.begun.size(), 1);
    QCOMPARE(r.begun.first().start.line, 3);
    QCOMPARE(r.failedLines, QList<int>{4});
    QCOMPARE(r.label.text(), QStringLiteral("<span style=\"color:red;\">第2行有误：foo 不存在该指令模式</span>"));
    QCOMPARE(r.pane.toPlainText(), QStringLiteral("1\n"));
    QCOMPARE(r.runs.runPhase(), RunController::RunPhase::Idle);
    QVERIFY(r.button.isEnabled());
    QCOMPARE(r.button.text(), QStringLiteral("执行指令(Ctrl+E)"));

    // A text that is not the editor's: its error marks nothing there.
    r.runs.StartInstructionRun("foo", {{"other.rvx", 1}, false});
    QTRY_COMPARE(r.ended, 2);
    QCOMPARE(r.failedLines, QList<int>{4});
}

void WindowParts::aStartDuringARunWaitsForItsEnd() {
    Runs r;
    r.runs.StartInstructionRun("printf(\"a\")\nmsleep(100000)");
    QTRY_COMPARE(r.pane.toPlainText(), QStringLiteral("a\n"));
    r.runs.StartInstructionRun("printf(\"b\")");
    QCOMPARE(r.runs.runPhase(), RunController::RunPhase::Stopping);
    QCOMPARE(r.label.text(), RunController::StoppingText());
    QTRY_COMPARE(r.ended, 2);
    QCOMPARE(r.pane.toPlainText(), QStringLiteral("b\n")); // the new run's pane
    QCOMPARE(r.label.text(), KeyHintText());
}

void WindowParts::editorMarksAndBreakpoints() {
    ScriptEditor editor;
    EditorController controller(editor);
    editor.resize(400, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QList<QSet<int>> told;
    connect(&controller, &EditorController::breakpointsChanged, [&](const QSet<int>& lines) { told << lines; });
    controller.showScript("a.rvx", "a\nb\nc");
    controller.resetHistory(); // as the library does after a load
    controller.toggleBreakpoint(3);
    controller.toggleBreakpoint(9); // no such line
    QCOMPARE(controller.breakpoints(), QSet<int>{3});

    // Undo and re-indent replace the whole text; the breakpoint stays on its line.
    QTextCursor top(editor.document());
    top.insertText("z\n");
    QCOMPARE(controller.breakpoints(), QSet<int>{4});
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.toPlainText(), QStringLiteral("a\nb\nc"));
    QCOMPARE(controller.breakpoints(), QSet<int>{3});
    QCOMPARE(told.last(), QSet<int>{3});

    // The paused line is marked and shown without moving the caret; an error moves it.
    QTextCursor caret(editor.document()->findBlockByNumber(1));
    editor.setTextCursor(caret);
    controller.markPausedLine(3);
    QCOMPARE(editor.pausedLine(), 3);
    QCOMPARE(editor.textCursor().blockNumber(), 1);
    QCOMPARE(editor.extraSelections().size(), 1);
    controller.markErrorLine(1);
    QCOMPARE(editor.textCursor().blockNumber(), 0);
    QCOMPARE(editor.extraSelections().size(), 2);
    controller.clearPausedLine();
    QCOMPARE(editor.extraSelections().size(), 1);
    QCOMPARE(editor.pausedLine(), 0);
    controller.clearLineMarks();
    QVERIFY(editor.extraSelections().isEmpty());

    // A line far down is brought into view when a run pauses there.
    QString many;
    for (int i = 1; i <= 300; ++i)
        many += QStringLiteral("printf(%1)\n").arg(i);
    controller.showScript("b.rvx", many);
    QVERIFY(controller.breakpoints().isEmpty());
    controller.markPausedLine(250);
    QVERIFY(editor.marginRectOfLine(250).isValid());
    QVERIFY(!editor.marginRectOfLine(1).isValid());
    controller.showScript("a.rvx", "a\nb\nc");
    QCOMPARE(controller.breakpoints(), QSet<int>{3});
}

QTEST_MAIN(WindowParts)
#include "tst_windowparts.moc"
