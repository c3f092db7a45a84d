// The main window on a real X server: start modes, settings applied at start, the title rule, the tray,
// running from the editor and by name, the thread's dialogs, the editor's change handling and keys,
// and the script library.
#include "shell/chineseinterface.h"
#include "shell/editorrecovery.h"
#include "shell/hotkeyids.h"
#include "shell/outputpane.h"
#include "shell/systemtray.h"
#include "support/privatedesktop.h"
#include "windowfixture.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QtTest>
#include <ui_mainwindow.h>

// Drives a MainWindow with keys, clicks, menu entries and direct calls of its slots, then checks
// what it shows, what it asked of the desktop and which files it left. A test prepares a
// ProgramHome with the scripts and settings that the start should find, and only then calls
// OpenWindow. Home, desktop and window are declared in that order, so the window is destroyed
// before the things it uses. Runs go on in a thread and report through the event queue, so their
// results are polled; a modal box blocks its caller, so a DialogAnswers with the replies stands
// ready beforehand.
Q_DECLARE_METATYPE(platform::Status)

namespace {

// What the run button says while nothing runs; runButtonFlow expects it back once a run has ended.
const QString kIdleButton = QStringLiteral("执行指令(Ctrl+E)");

void pressKey(QWidget* widget, int key) {
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
}

// An answer for DialogAnswers that leaves the dialog by Escape, as a user who cancels would.
std::function<void(QWidget*)> pressEscape() {
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // File dialogs as widgets of the program, so that the tests can answer them.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // Done once, before the first window is made, so every window here starts with it. The
        // translated Cancel button checked in everyCharacterHasAGlyph depends on it too.
        PrepareChineseInterface(*qApp);
    }

    // Takes each text the window can show and asks the font of the widget showing it whether it
    // has every character. Misses are collected instead of failing at the first, so one run lists
    // them all.
    void everyCharacterHasAGlyph() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QStringList missing;
        // Texts may hold markup, so they pass through fromHtml first and only the visible
        // characters are checked. Blanks are skipped, as they need no glyph.
        const auto check = [&](const QWidget* widget, const QString& text) {
            const QFontMetrics metrics(widget->font());
            for (const QChar c : QTextDocumentFragment::fromHtml(text).toPlainText())
                if (!c.isSpace() && !metrics.inFont(c)) missing << QStringLiteral("%1 in \"%2\"").arg(c).arg(text);
        };
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // findChildren returns the descendants only, so the window itself is added for its own
        // title and tooltip.
        widgets << window.get();
        for (const QWidget* widget : widgets) {
            check(widget, widget->toolTip());
            check(widget, widget->windowTitle());
            if (auto* label = qobject_cast<const QLabel*>(widget)) check(label, label->text());
            if (auto* button = qobject_cast<const QAbstractButton*>(widget)) check(button, button->text());
            if (auto* group = qobject_cast<const QGroupBox*>(widget)) check(group, group->title());
            if (auto* tabs = qobject_cast<const QTabWidget*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    check(tabs, tabs->tabText(i));
        }
        // The tray's entries and tooltip are no texts of the window's child widgets, and the
        // stopping text shows only during a stop, so they are checked one by one.
        for (const QAction* action : window->tray()->menu()->actions())
            check(window->tray()->menu(), action->text());
        check(window.get(), window->tray()->toolTip());
        check(window.get(), RunController::StoppingText());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));

        // Qt's own buttons speak the window's language.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void normalStartAppliesSettings() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "printf(\"start\")\r\nx = 1");
        // The names test the list's rules: "notes.txt" is left out, "A" sorts before "b" whatever
        // the case, and "x.y.rvx" appears as "x". The default script comes first.
        for (const char* name : {"b.rvx", "A.RVX", "notes.txt", "x.y.rvx"})
            home.write(QStringLiteral("RVXFiles/") + QLatin1String(name), "");
        // The values test how strictly each key is read: "Y" does not tick the association box,
        // while "yes" does tick the box of Ctrl+0.
        home.write(QStringLiteral("Rendavoxil.rvs"), "autoRun=y\r\nrvxFileRun=Y\r\nCtrl_3=y\r\nCtrl_0=yes\r\n"
                                                     "Ctrl_5=n\r\nCtrlPath_1=/tmp/one.rvx\r\nExcAtOncePath=/x.rvx\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        Ui::MainWindow* ui = window->form();

        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("澜岫桌面编程1.0"));
        // Worked out from the start size of 960 x 720: (1920 - 960) / 2 = 480 across and (1080 -
        // 720) / 3 = 120 down.
        QCOMPARE(window->pos(), QPoint(480, 120)); // centred across, a third down, on 1920 x 1080
        QCOMPARE(window->size(), QSize(960, 720));
        QVERIFY(window->tray() && window->tray()->isVisible());
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("澜岫桌面编程"));
        QCOMPARE(ui->tabWidget->currentIndex(), 0);

        QStringList items;
        for (int i = 0; i < ui->cmBox_LoadInstruction->count(); ++i)
            items << ui->cmBox_LoadInstruction->itemText(i);
        QCOMPARE(items, (QStringList{"default", "A", "b", "x"}));
        // The file's CR LF shows as a single line break in the editor, and loading it counts as
        // one history entry.
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(\"start\")\nx = 1"));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/default.rvx")));
        QCOMPARE(window->editorController().history().count(), 1);

        QVERIFY(ui->cBox_AutoRun->isChecked());
        QVERIFY(!ui->cBox_RbFileRun->isChecked()); // exactly "y" only
        QVERIFY(ui->cBox_KeyToPerform_3->isChecked());
        QVERIFY(ui->cBox_KeyToPerform_0->isChecked());
        QVERIFY(!ui->cBox_KeyToPerform_5->isChecked());
        QCOMPARE(ui->lEdt_KeyToPerform_1->text(), QStringLiteral("/tmp/one.rvx"));
        QCOMPARE(ui->lEdt_ExecuteAtOnce->text(), QStringLiteral("/x.rvx"));
        // The fixed hotkeys come first, then only the digits whose boxes are ticked: 51 and 48 are
        // the character codes of "3" and "0". Ctrl+5 was stored as "n" and is not registered.
        QCOMPARE(desktop.hotkeys(),
                 (std::vector<std::string>{"registerHotkey 1 77", "registerHotkey 2 81", "registerHotkey 3 69",
                                           "registerHotkey 4 87", "registerHotkey 5 75", "registerHotkey 9 51",
                                           "registerHotkey 16 48"}));
        QCOMPARE(ui->lb_ShowDisposingFile->text(), KeyHintText());
        QVERIFY(ui->lb_ShowDisposingFile->text().startsWith(
            QStringLiteral("<span style=\" color:#00aa00;\">Ctrl+E</span>执行下列指令,")));
        // The start itself creates these folders and files; the test wrote none of them.
        QVERIFY(QFileInfo(home.path(QStringLiteral("BmpLibrary"))).isDir());
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral("Learn/user-guide.md"))));
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral("Learn/helper-recorder.png")))); // the guide's pictures

        // Runs only when the variable is set. It saves a picture of the first page under the given
        // name and one of the second page with ".settings.png" added; the waits give the window
        // time to paint.
        if (qEnvironmentVariableIsSet("RVX_SCREENSHOT")) {
            QTest::qWait(500);
            window->grab().save(qEnvironmentVariable("RVX_SCREENSHOT"));
            ui->tabWidget->setCurrentIndex(1);
            QTest::qWait(200);
            window->grab().save(qEnvironmentVariable("RVX_SCREENSHOT") + QStringLiteral(".settings.png"));
        }
    }

    void listEditorAndScriptAgreeAtStart() {
        // Other scripts but no default one: nothing is loaded, so the list names none.
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/atonce.rvx"), "printf(1)");
        home.write(QStringLiteral("RVXFiles/b.rvx"), "printf(2)");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QComboBox* list = window->form()->cmBox_LoadInstruction;
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QString());
        QCOMPARE(window->editor()->toPlainText(), QString());
        QCOMPARE(window->library().currentScriptFile(), QString());
        QTest::keyClicks(window->editor(), QStringLiteral("typed"));
        // With no current script, the save must not fall on the first file of the list. That file
        // is read back below to show that it is untouched.
        window->library().SaveRbFile();
        const QString said = window->form()->lb_ShowDisposingFile->text();
        QVERIFY2(said.contains(QStringLiteral("还没有脚本文件")) && said.contains(QStringLiteral("另存为rvx文件")),
                 qPrintable(said));
        QCOMPARE(home.read(QStringLiteral("RVXFiles/atonce.rvx")), QByteArray("printf(1)"));

        list->setCurrentText(QStringLiteral("b"));
        // setCurrentText does not emit activated, which is sent only for a user's choice, so the
        // slot is called by hand.
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("b"));
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(2)"));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/b.rvx")));
    }

    void argumentThatNamesNoFile() {
        // Not "-autorun" and no file: the window opens as for a plain start and says what it could not find.
        ProgramHome home;
        FilesDesktop desktop;
        const QString missing = home.path(QStringLiteral("no such script.rvx"));
        // home.path only builds the path and nothing is written there, so the argument names a
        // file that does not exist.
        auto window = OpenWindow(home, desktop, missing);
        QVERIFY(window->isVisible());
        QVERIFY(window->tray()->isVisible());
        const QString said = window->form()->lb_ShowDisposingFile->text();
        QVERIFY2(said.contains(QStringLiteral("找不到要执行的文件")) &&
                     said.contains(QStringLiteral("no such script.rvx")),
                 qPrintable(said));
    }

    void settingsWithLinuxLineEnds() {
        ProgramHome home;
        const QByteArray settings = "autoRun=y\nCtrl_3=y\nCtrlPath_3=/tmp/three.rvx\nOEMVersion=My Tool\n";
        home.write(QStringLiteral("Rendavoxil.rvs"), settings);
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(window->form()->cBox_AutoRun->isChecked());
        QVERIFY(window->form()->cBox_KeyToPerform_3->isChecked());
        QCOMPARE(window->form()->lEdt_KeyToPerform_3->text(), QStringLiteral("/tmp/three.rvx"));
        QCOMPARE(window->windowTitle(), QStringLiteral("My Tool1.0"));
        window->form()->cBox_ExecuteAtOnce->click();
        // A key the file lacks is appended with CR LF, and the lines already there keep their
        // bytes.
        QCOMPARE(home.read(QStringLiteral("Rendavoxil.rvs")), settings + "executeAtOnce=y\r\n");
        window->form()->cBox_AutoRun->click();
        // A changed key is rewritten in place, and its line alone gets CR LF. The box was ticked
        // at the start, so the click stores "n".
        QCOMPARE(
            home.read(QStringLiteral("Rendavoxil.rvs")),
            QByteArray("autoRun=n\r\nCtrl_3=y\nCtrlPath_3=/tmp/three.rvx\nOEMVersion=My Tool\nexecuteAtOnce=y\r\n"));
    }

    void savedPositionStaysPut() {
        ProgramHome home;
        home.write(QStringLiteral("Rendavoxil.rvs"), "SoftPositionX=100\r\nSoftPositionY=150\r\nSoftWidth=900\r\n"
                                                     "SoftHeight=650\r\n");
        // The second start reads what the first one saved. If the save mixed up the frame's corner
        // and the client area's, the window would move by the size of the frame and the second
        // round would show it.
        for (int start = 0; start < 2; ++start) {
            FilesDesktop desktop;
            auto window = OpenWindow(home, desktop);
            QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
            // The frame stands where it was saved, the client area has the saved size.
            QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(100, 150));
            QTRY_COMPARE(window->size(), QSize(900, 650));
            // The click returns only after the box is closed, so the answer must stand ready
            // first, and seen is complete right after the click.
            DialogAnswers saved({[](QWidget* box) { box->close(); }});
            window->form()->pBtn_FixedSoftPosition->click();
            QCOMPARE(saved.seen, QStringList{QStringLiteral("Message:")});
            const QString settings = QString::fromLatin1(home.read(QStringLiteral("Rendavoxil.rvs")));
            QVERIFY2(settings.contains(QStringLiteral("SoftPositionX=100\r\nSoftPositionY=150\r\n")),
                     qPrintable(settings));
        }
    }

    void longTextsFromTheSettings() {
        ProgramHome home;
        // A title of 17 MiB and a path of 100001 characters: both must be cut for display, while
        // the file keeps them whole.
        const QByteArray title(17 * 1024 * 1024, 'T');
        const QByteArray settings = "OEMVersion=" + title + "\r\nCtrlPath_1=/" + QByteArray(100000, 'p') + "\r\n";
        home.write(QStringLiteral("Rendavoxil.rvs"), settings);
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        QVERIFY(window->windowTitle().size() < 300);
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("TTTT")));
        QVERIFY(window->tray()->toolTip().size() < 300);
        QVERIFY(window->form()->lEdt_KeyToPerform_1->text().size() <= 4096);
        QTest::qWait(200);                                               // the title has reached the X server
        QCOMPARE(home.read(QStringLiteral("Rendavoxil.rvs")), settings); // stored as it is
    }

    void keyHintIsReadWhole() {
        // At the start size, which every return from the tray, Ctrl+K or a script's box restores.
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        // Made wider first, so that the size check shows ShowSoftWindow bringing back the start
        // size.
        window->resize(1400, 720);
        window->ShowSoftWindow();
        QCOMPARE(window->size(), QSize(960, 720));
        QLabel* status = window->form()->lb_ShowDisposingFile;
        QCOMPARE(status->text(), KeyHintText());
        QTRY_VERIFY(status->geometry().right() < window->width());
        // The label may wrap or not, and each case has its own measure. A wrapping label needs
        // enough height for its present width; otherwise the whole text must fit on one line. The
        // sizes are polled where the layout may still have to settle.
        if (status->wordWrap())
            QTRY_VERIFY(status->heightForWidth(status->width()) <= status->height());
        else
            QVERIFY2(
                status->sizeHint().width() <= status->width(),
                qPrintable(QStringLiteral("%1 of %2 px shown").arg(status->width()).arg(status->sizeHint().width())));
        if (qEnvironmentVariableIsSet("RVX_SCREENSHOT")) window->grab().save(qEnvironmentVariable("RVX_SCREENSHOT"));
    }

    void longLineErrorIsElided() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        // The statement has 18 + 2000 + 4 = 2022 characters. The status line must stay below 1000,
        // with an ellipsis in place of the rest, while the tooltip carries the statement whole.
        const QString statement =
            QStringLiteral("no such statement ") + QString(2000, QLatin1Char('x')) + QStringLiteral(" end");
        // The text is handed straight to the run controller and does not pass through the editor.
        window->runs().StartInstructionRun(statement);
        QTRY_VERIFY(window->runButton()->isEnabled());
        QLabel* status = window->form()->lb_ShowDisposingFile;
        QVERIFY2(status->text().contains(QChar(0x2026)) && status->text().contains(QStringLiteral("第1行有误")) &&
                     status->text().contains(QStringLiteral("不存在该指令模式")),
                 qPrintable(status->text()));
        QVERIFY(status->text().size() < 1000);
        QVERIFY(status->sizeHint().width() <= status->width());
        QVERIFY(status->toolTip().contains(statement));
        window->runs().StartInstructionRun(QStringLiteral("printf(1)"));
        QTRY_VERIFY(window->runButton()->isEnabled());
        QCOMPARE(status->toolTip(), QString()); // the next status text has no stale tooltip
    }

    void autorunStartLivesInTheTray() {
        ProgramHome home;
        home.write(QStringLiteral("Rendavoxil.rvs"), "SoftPositionX=10\r\nSoftPositionY=20\r\nSoftWidth=700\r\n"
                                                     "SoftHeight=500\r\nOEMVersion=My Tool\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop, QStringLiteral("-autorun"));
        QVERIFY(!window->isVisible());
        QVERIFY(window->tray()->isVisible());
        // The saved size is applied although the window stays hidden.
        QCOMPARE(window->size(), QSize(700, 500));
        QCOMPARE(window->windowTitle(), QStringLiteral("My Tool1.0"));
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("My Tool"));
        // A title of the user's own also hides this box; oemTitleCommand shows it coming back with
        // the default title.
        QVERIFY(window->form()->gBox_Explain->isHidden());

        // A right click on the tray icon only asks for its menu and must not show the window; a
        // plain click does.
        emit window->tray()->activated(QSystemTrayIcon::Context);
        QVERIFY(!window->isVisible());
        emit window->tray()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(960, 720)); // the startup size, not the saved one

        window->close(); // closing hides; the program lives on
        QVERIFY(!window->isVisible());
        // Chosen by position: the first entry opens the window, as the list of entries below
        // confirms.
        window->tray()->menu()->actions().at(0)->trigger(); // "软件设置"
        QVERIFY(window->isVisible());
        QStringList entries;
        for (QAction* action : window->tray()->menu()->actions())
            entries << action->text();
        QCOMPARE(entries, (QStringList{"软件设置", "录制键鼠", "退出程序"})); // the recorder's entry before the exit
    }

    void positionWithoutSizeFallsToMinimum() {
        ProgramHome home;
        home.write(QStringLiteral("Rendavoxil.rvs"), "SoftPositionX=abc\r\nSoftPositionY=40\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QCOMPARE(window->pos(), QPoint(0, 40)); // not a number counts as 0
        // Without a stored size the window becomes as small as it may be. In each direction that
        // is the larger of the layout's minimum and the set minimum, but no more than 960 x 720.
        QCOMPARE(window->size(),
                 window->minimumSizeHint().expandedTo(window->minimumSize()).boundedTo(QSize(960, 720)));
    }

    void runButtonFlow() {
        ProgramHome home;
        // The default script is loaded at the start and becomes the current file, so the run below
        // has a file to save to.
        home.write(QStringLiteral("RVXFiles/default.rvx"), "");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* editor = window->editor();
        QPushButton* run = window->runButton();
        Ui::MainWindow* ui = window->form();

        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("printf(\"a\")"));
        pressKey(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("printf(\"b\")  "));
        // The load gives 1 entry, the first statement 11, Return 1, and the second statement with
        // its two blanks 13, which makes 26.
        QCOMPARE(window->editorController().history().count(), 1 + 11 + 1 + 13); // one entry per keystroke
        QCOMPARE(ui->lb_ShowDisposingFile->text(),
                 QStringLiteral("<span style=\" color:#00aa00;\">default.rvx编辑中, [Ctrl+S]保存!</span>"));
        // Text of an earlier run, which the new run has to clear: only "a" and "b" may be left
        // below.
        ui->tEdt_Printf->setPlainText(QStringLiteral("old output"));

        QTest::mouseClick(run, Qt::LeftButton);
        // Checked straight after the click and without polling. The run's end is reported through
        // the event queue, which has not been served yet, so the running state must still stand.
        QCOMPARE(run->text(), QStringLiteral("停止执行(Ctrl+Q)"));
        QVERIFY(!run->isEnabled());
        QCOMPARE(ui->lb_ShowDisposingFile->text(), KeyHintText());
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(run->text(), kIdleButton);
        QCOMPARE(ui->tEdt_Printf->toPlainText(), QStringLiteral("a\nb\n"));
        // Starting the run saved the script, trimmed of the blanks at its end and with CR LF
        // between the lines.
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray("printf(\"a\")\r\nprintf(\"b\")"));

        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("printf(\"ok\")"));
        pressKey(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("no such statement"));
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY(run->isEnabled());
        // What the first statement printed stays, although the second one failed.
        QCOMPARE(ui->tEdt_Printf->toPlainText(), QStringLiteral("ok\n"));
        QVERIFY2(ui->lb_ShowDisposingFile->text().contains(QStringLiteral("第2行有误")),
                 qPrintable(ui->lb_ShowDisposingFile->text()));
        QVERIFY(ui->lb_ShowDisposingFile->text().contains(QStringLiteral("color:red")));

        editor->clear(); // an empty script runs and ends at once
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray());
    }

    // The status line counts statements; the caret goes to the source line of the failed one, which is
    // marked until the next run. A text that is not the editor's leaves the editor as it was.
    void errorMarksItsSourceLine() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* editor = window->editor();
        QPushButton* run = window->runButton();
        // Counted from 0, the text has the blocks: two empty ones, the note in 2, both printf
        // statements in 3, the start of the comment in 4 and "foo" in 5. Comments and empty lines
        // are no statements, so "foo" is statement 3 while the caret must go to the start of block
        // 5.
        editor->setPlainText(
            QStringLiteral("\n\n// note\nprintf(\"a\"); printf(\"b\")\n/* x\n */ foo\nprintf(\"never\")"));
        run->click();
        QTRY_VERIFY(run->isEnabled());
        QVERIFY2(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("第3行有误：foo")),
                 qPrintable(window->form()->lb_ShowDisposingFile->text()));
        QCOMPARE(editor->textCursor().blockNumber(), 5);
        QCOMPARE(editor->textCursor().positionInBlock(), 0);
        QCOMPARE(editor->extraSelections().size(), 1);
        QCOMPARE(editor->extraSelections().first().cursor.blockNumber(), 5);

        // Ctrl+W runs the clipboard, whose second statement fails. That line number says nothing
        // about the editor's text, so the caret placed at position 2 must stay there.
        QGuiApplication::clipboard()->setText(QStringLiteral("printf(1)\nfoo"));
        QTextCursor caret = editor->textCursor();
        caret.setPosition(2);
        editor->setTextCursor(caret);
        desktop.pressHotkey(kHotkeyCtrlW);
        QTRY_VERIFY(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("第2行有误")));
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(editor->textCursor().position(), 2);
        QVERIFY(editor->extraSelections().isEmpty()); // the new run took the old mark away
    }

    void newRunStartsFromTheTop() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QPushButton* run = window->runButton();
        Ui::MainWindow* ui = window->form();
        // The command keeps the run busy for a second and a half. "A3" must never show up, because
        // the stop comes before that statement.
        window->editor()->setPlainText(QStringLiteral("int v = 42\ncmd(\"sleep 1.5\")\nprintf(\"A3\")"));
        run->click();
        QTest::qWait(700); // the command runs; a stop cannot cut it short
        desktop.pressHotkey(kHotkeyCtrlQ);
        // The controller stays in this phase until the command has ended, and the button offers no
        // second stop meanwhile.
        QCOMPARE(window->runs().runPhase(), RunController::RunPhase::Stopping);
        QVERIFY(!run->isEnabled());
        QCOMPARE(ui->lb_ShowDisposingFile->text(), RunController::StoppingText());

        // Asked for while stopping: runs once the command has ended, from its first statement, with no
        // variable of the last run.
        window->editor()->setPlainText(QStringLiteral("printf(\"B1\")\nprintf(\"B2\")\nprintf(\"v=\" + v)"));
        // Pressed while the first run is still stopping: the request must be kept and neither lost
        // nor mixed with the old run.
        desktop.pressHotkey(kHotkeyCtrlE);
        QTRY_VERIFY_WITH_TIMEOUT(run->isEnabled(), 10000);
        // With v unknown, the last statement prints the bare name after "v=" and is reported as an
        // error. Had the variable survived, 42 would stand there.
        QCOMPARE(ui->tEdt_Printf->toPlainText(), QStringLiteral("B1\nB2\nv=v\n"));
        QVERIFY2(ui->lb_ShowDisposingFile->text().contains(QStringLiteral("第3行有误")), // v is not defined
                 qPrintable(ui->lb_ShowDisposingFile->text()));
    }

    void lateEndOfTheLastRunIsDropped() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        window->runs().StartInstructionRun(QStringLiteral("printf(\"A\")"));
        // wait blocks this thread without serving its event queue, so the first run's output and
        // end are delivered only after the second run has started.
        QVERIFY(window->instructionThread().wait(5000)); // its end and output still wait in the event queue
        // The pause keeps the second run going while those late events arrive. They must neither
        // print "A" nor enable the button early.
        window->runs().StartInstructionRun(QStringLiteral("msleep(300)\nprintf(\"B\")"));
        QTRY_VERIFY_WITH_TIMEOUT(window->runButton()->isEnabled(), 10000);
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("B\n"));
    }

    void printingLoopStaysStoppable() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* pane = window->form()->tEdt_Printf;
        // Taken before the run, so that the check below measures only what the printing loop adds.
        const qint64 before = ResidentMegabytes();
        window->editor()->setPlainText(QStringLiteral("int x = 0\nwhile(1==1)\n{\nx++\nprintf(x)\n}"));
        window->runButton()->click();
        QTest::qWait(3000);
        // Three seconds of endless printing may add less than 200 MB. Output that piled up in the
        // event queue without limit would go beyond that.
        QVERIFY2(ResidentMegabytes() - before < 200, qPrintable(QString::number(ResidentMegabytes() - before)));

        // The stop key comes through the event queue, behind whatever the run has sent.
        QElapsedTimer stopping;
        stopping.start();
        // Posted to the queue instead of called directly, so the stop waits its turn like a real
        // key. The time measured therefore includes any backlog of output in front of it.
        QMetaObject::invokeMethod(
            window.get(), [&desktop] { desktop.pressHotkey(kHotkeyCtrlQ); }, Qt::QueuedConnection);
        // The long limit only lets a slow stop finish, so that the check below can report the time
        // it took; the bound that counts is 2 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(window->runButton()->isEnabled(), 20000);
        QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));

        // The latest lines, the oldest given way to one marker line.
        const QStringList lines = pane->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One line more than the pane keeps, for the marker that stands at the top.
        QVERIFY(lines.size() <= kOutputPaneLines + 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("……")), qPrintable(lines.first()));
        QVERIFY(lines.last().toInt() > 10000);
        // The last two numbers follow each other, so no line is missing at the end of the output.
        QCOMPARE(lines.at(lines.size() - 2).toInt(), lines.last().toInt() - 1);
        // The marker counts every line that gave way: with the lines shown, every line printed.
        const qint64 dropped = QRegularExpression(QStringLiteral("\\d+")).match(lines.first()).captured().toLongLong();
        // The marker itself is one of the lines, hence the minus 1. If 50000 numbers were printed
        // and 1000 of them are shown under the marker, it must say 49000: 49000 + 1001 - 1 =
        // 50000.
        QCOMPARE(dropped + lines.size() - 1, lines.last().toLongLong());
    }

    void paneFollowsNewOutput() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QScrollBar* bar = window->form()->tEdt_Printf->verticalScrollBar();
        window->runs().StartInstructionRun(QStringLiteral("int i = 0\nloop(200)\n{\ni++\nprintf(i)\n}"));
        QTRY_VERIFY(window->runButton()->isEnabled());
        QVERIFY(bar->maximum() > 0);
        // After a run that nobody scrolled, the pane stands at its last line.
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolled up by the user: the pane stays where it was.
        window->runs().StartInstructionRun(
            QStringLiteral("int i = 0\nloop(200)\n{\ni++\nprintf(i)\n}\nmsleep(600)\nloop(100)\n{\nprintf(i)\n}"));
        QTRY_VERIFY(bar->maximum() > 0);
        // The script sleeps 600 ms after its first 200 lines. This wait falls into that pause, so
        // the bar is moved after those lines and before the last 100 arrive.
        QTest::qWait(100);
        bar->setValue(0);
        QTRY_VERIFY_WITH_TIMEOUT(window->runButton()->isEnabled(), 10000);
        // 200 and 100 lines, and the empty block after the last line break.
        QCOMPARE(window->form()->tEdt_Printf->document()->blockCount(), 301);
        QCOMPARE(bar->value(), 0);
    }

    void oemTitleCommand() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        // The blanks around the name are not part of it: the title, the tooltip and the stored
        // value all come out trimmed.
        window->editor()->setPlainText(QStringLiteral("OEMbyDunmorwick->  My Tool  "));
        window->runButton()->click();
        // Compared without polling, so the title has to change within the click and not at the end
        // of the run.
        QCOMPARE(window->windowTitle(), QStringLiteral("My Tool1.0"));
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("My Tool"));
        QVERIFY(window->form()->gBox_Explain->isHidden());
        QCOMPARE(home.read(QStringLiteral("Rendavoxil.rvs")), QByteArray("OEMVersion=My Tool\r\n"));
        // The next click has to start a new run, so this one must be over.
        QTRY_VERIFY(window->runButton()->isEnabled());

        // An empty name brings back the default title and the box. The key stays in the file with
        // an empty value.
        window->editor()->setPlainText(QStringLiteral("OEMbyDunmorwick->"));
        window->runButton()->click();
        QCOMPARE(window->windowTitle(), QStringLiteral("澜岫桌面编程1.0"));
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("澜岫桌面编程"));
        QVERIFY(!window->form()->gBox_Explain->isHidden());
        QCOMPARE(home.read(QStringLiteral("Rendavoxil.rvs")), QByteArray("OEMVersion=\r\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());
    }

    void runByName() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/demo.rvx"), "printf(\"demo\")");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QLineEdit* name = window->form()->lEdt_RunRbFile;
        // The bare name is enough: it stands for demo.rvx in the script folder. The run hides the
        // window and empties the field.
        name->setText(QStringLiteral("demo"));
        pressKey(name, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QVERIFY(name->text().isEmpty());
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("demo\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());

        // The run by name hid the window, so it is shown again before the next name is typed.
        window->ShowSoftWindow();
        window->form()->tEdt_Printf->clear();
        name->setText(QStringLiteral("missing"));
        // A wrong name opens a box that blocks the key press until it is closed, so its answer is
        // prepared first.
        DialogAnswers answers({[](QWidget* box) {
            QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("文件不存在!"));
            box->close();
        }});
        pressKey(name, Qt::Key_Return);
        QCOMPARE(answers.seen, QStringList{QStringLiteral("注意：")});
        QVERIFY(name->text().isEmpty());
        QVERIFY(window->runButton()->isEnabled()); // nothing runs
    }

    void messageAndInputDialogs() {
        ProgramHome home;
        FilesDesktop desktop;
        // Started hidden, so that the first box also shows the window being brought back for it.
        auto window = OpenWindow(home, desktop, QStringLiteral("-autorun"));
        QInstructionThread& thread = window->instructionThread();

        struct Case {
            std::function<void(QWidget*)> answer;
            int expected;
        };
        const QList<Case> cases = {
            {pressEscape(), 1},
            {[](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 0}, // the first button is the default
        };
        for (const Case& c : cases) {
            // The test plays the script thread's part: it marks a dialog as pending, and the slot
            // must clear the mark once the answer is stored, for it is what the thread would wait
            // on.
            thread.dialogPending() = true;
            // A value that no button gives, so a slot that stored nothing would be noticed. The
            // first button gives 0 and Escape gives 1.
            thread.context().messageAnswer = -5;
            DialogAnswers answers({c.answer});
            // Passes the current run's id, so that the request counts as coming from the present
            // run.
            window->runs().on_Signal_Message(QStringLiteral("hello"), QStringLiteral("OK"), QStringLiteral("Cancel"),
                                             window->runs().currentRunId());
            QCOMPARE(answers.seen, QStringList{QStringLiteral("Message:")});
            QCOMPARE(thread.context().messageAnswer.load(), c.expected);
            QVERIFY(!thread.dialogPending());
            QVERIFY(window->isVisible()); // the window comes back for the box
        }

        thread.dialogPending() = true;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        // The field's echo mode is read while the dialog is open and kept for the check after it
        // closes. The "*" passed below asks for a hidden entry.
        DialogAnswers typed({[&echo](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>();
            echo = field->echoMode();
            QTest::keyClicks(field, QStringLiteral("secret"));
            QTest::keyClick(field, Qt::Key_Return);
        }});
        window->runs().on_Signal_Input(QStringLiteral("password?"), QStringLiteral("*"), window->runs().currentRunId());
        QCOMPARE(echo, QLineEdit::Password);
        QCOMPARE(thread.context().inputAnswer(), QStringLiteral("secret"));
        QVERIFY(!thread.dialogPending());

        thread.dialogPending() = true;
        DialogAnswers cancelled({[&echo](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>();
            echo = field->echoMode();
            QTest::keyClicks(field, QStringLiteral("typed"));
            QTest::keyClick(w, Qt::Key_Escape);
        }});
        window->runs().on_Signal_Input(QStringLiteral("name?"), QStringLiteral("x"), window->runs().currentRunId());
        QCOMPARE(echo, QLineEdit::Normal);
        // A cancelled dialog gives an empty answer: neither the text typed into it nor "secret"
        // from the dialog before may be left.
        QCOMPARE(thread.context().inputAnswer(), QString());
        QVERIFY(!thread.dialogPending());
    }

    void clipboardAndTrayAnimation() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop, QStringLiteral("-autorun"));
        window->runs().on_ClipboardSetText(QStringLiteral("copied"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
        window->runs().on_ClipboardSetText(QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        // The icon is compared as an image, since the pictures themselves are what is under test.
        const QImage idle = window->tray()->icon().pixmap(32).toImage();
        QVector<QImage> frames;
        // The steps leave the remainders 0, 3, 2, 1 and 0 when divided by 4, so the first four
        // show each picture once and the fifth repeats the first.
        for (int step : {0, 11, 22, 33, 44}) {
            window->runs().on_Signal_StepNum(step, window->runs().currentRunId());
            QTest::qWait(100); // the icon follows the latest step at most every 40 ms
            frames << window->tray()->icon().pixmap(32).toImage();
        }
        // A burst of steps shows its latest one, not a backlog.
        for (int step = 55; step <= 55 + 11 * 1000; step += 11)
            window->runs().on_Signal_StepNum(step, window->runs().currentRunId());
        QTest::qWait(100);
        // Gives the index in frames for each remainder: remainder 1 was step 33, so index 3, and
        // remainder 3 was step 11, so index 1. The burst ends at step 11055, which leaves 3, so
        // frames[1] is expected.
        const int frameOfRemainder[] = {0, 3, 2, 1}; // frames[] holds the steps 0, 11, 22, 33
        QCOMPARE(window->tray()->icon().pixmap(32).toImage(), frames[frameOfRemainder[(55 + 11 * 1000) % 4]]);
        QVERIFY(frames[0] != idle);
        QCOMPARE(frames[4], frames[0]); // 0 and 44 both show the fourth running picture
        QVERIFY(frames[1] != frames[0] && frames[2] != frames[1] && frames[3] != frames[2]);
        // No run is going on here, yet the stop must still put the idle icon back.
        window->runs().StopInstructionRun();
        QCOMPARE(window->tray()->icon().pixmap(32).toImage(), idle);
    }

    void editorKeepsCaretAndHistory() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* editor = window->editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); // right after start: the start entry
        // The start entry is the first one, so undo has nowhere to go and stays there.
        QCOMPARE(window->editorController().history().current(), 1);
        QCOMPARE(editor->toPlainText(), QString());

        QTest::keyClicks(editor, QStringLiteral("ab"));
        QCOMPARE(window->form()->lb_ShowDisposingFile->text(), KeyHintText()); // no file, no marker
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, QStringLiteral("X"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("aXb"));
        QCOMPARE(editor->textCursor().position(), 2);
        // The start entry and one each for "a", "b" and "X".
        QCOMPARE(window->editorController().history().count(), 4);

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(editor->textCursor().position(), 2);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("a"));
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(window->editorController().history().count(), 4); // walking adds nothing

        // Tab replaces the selection by four blanks.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(editor->toPlainText(), QStringLiteral("    "));

        // Ctrl+I re-indents, records one entry and leaves the caret at the start.
        window->editorController().HighlightInstructions(editor, QStringLiteral("if(a)\n\tb\nc"));
        const int before = window->editorController().history().count();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        // The tab became four blanks, and a line break now ends the last line.
        QCOMPARE(editor->toPlainText(), QStringLiteral("if(a)\n    b\nc\n"));
        QCOMPARE(editor->textCursor().position(), 0);
        QCOMPARE(window->editorController().history().count(), before + 1);

        // Ctrl+/ comments out the selection.
        cursor = editor->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        // The selection covers the five characters of "if(a)", which lie on one line, so the line
        // gets "//" in front.
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("//if(a)\n")), qPrintable(editor->toPlainText()));
        cursor.setPosition(0);
        cursor.setPosition(13, QTextCursor::KeepAnchor); // "//if(a)\n    b"
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("/*\n//if(a)\n    b\n*/\nc")),
                 qPrintable(editor->toPlainText()));
    }

    void editorMenuWalksTheHistory() {
        // The right button's menu undoes and redoes what Ctrl+Z and Ctrl+Y do, and says so.
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        QTextEdit* editor = window->editor();
        // Sends the viewport the event of a right click and returns the menu it left open, or null
        // when there is none. The timer can fire only if the menu runs an event loop of its own
        // inside sendEvent.
        const auto openMenu = [&] {
            QWidget* viewport = editor->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), viewport->mapToGlobal(QPoint(10, 10)));
            // A menu that waits for its answer before the event returns is closed again: not one to test.
            QTimer waiting;
            connect(&waiting, &QTimer::timeout, [] { QApplication::activePopupWidget()->close(); });
            waiting.start(2000);
            QCoreApplication::sendEvent(viewport, &event);
            waiting.stop();
            return qobject_cast<QMenu*>(QApplication::activePopupWidget());
        };
        // Finds an entry by its object name, which does not depend on the interface language as
        // its text does.
        const auto entry = [](QMenu* menu, const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };

        QMenu* menu = openMenu();
        QVERIFY(menu);
        QVERIFY(entry(menu, "edit-undo") && entry(menu, "edit-redo"));
        QVERIFY(entry(menu, "edit-undo")->text().endsWith(QStringLiteral("\tCtrl+Z")));
        QVERIFY(entry(menu, "edit-redo")->text().endsWith(QStringLiteral("\tCtrl+Y")));
        // The history holds only the start entry, so there is nothing in either direction.
        QVERIFY(!entry(menu, "edit-undo")->isEnabled()); // nothing to undo yet
        QVERIFY(!entry(menu, "edit-redo")->isEnabled());
        menu->close();

        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("ab"));
        menu = openMenu();
        QVERIFY(entry(menu, "edit-undo")->isEnabled());
        QVERIFY(!entry(menu, "edit-redo")->isEnabled());
        entry(menu, "edit-undo")->trigger();
        // Closed before the next call, as openMenu takes whatever popup is active.
        menu->close();
        QCOMPARE(editor->toPlainText(), QStringLiteral("a"));
        menu = openMenu();
        QVERIFY(entry(menu, "edit-redo")->isEnabled());
        entry(menu, "edit-redo")->trigger();
        menu->close();
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        // The start entry, "a" and "ab".
        QCOMPARE(window->editorController().history().count(), 3); // walking adds nothing
    }

    void unsavedTextIsKeptAndOffered() {
        // A copy of what is typed and not saved stands beside the settings until it is saved; a window that
        // ends with it (killed, replaced, quit) leaves it for the next start, which offers it back.
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "printf(1)");
        const QString copy = home.path(QStringLiteral("Rendavoxil.unsaved.rvx"));
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextCursor end(window->editor()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\nprintf(\"未保存\")")); // typed (or pasted) at the end
        window->editor()->setTextCursor(end);
        // The copy is written after a delay and not with each change, so it is waited for.
        QTRY_VERIFY(QFileInfo::exists(copy));
        QVERIFY(
            QString::fromUtf8(home.read(QStringLiteral("Rendavoxil.unsaved.rvx"))).contains(QStringLiteral("未保存")));
        window->library().SaveRbFile();
        // Checked at once: the save itself removes the copy.
        QVERIFY(!QFileInfo::exists(copy)); // saved: nothing to recover
        QTest::keyClicks(window->editor(), QStringLiteral("2"));
        window.reset(); // ends at once, before the copy's time: it is written all the same
        QVERIFY(QFileInfo::exists(copy));
        // The script has what was saved, with CR LF; the "2" typed afterwards is only in the copy.
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray("printf(1)\r\nprintf(\"未保存\")"));

        struct Case {
            const char* answer; // the button pressed
            QString editor;     // what the editor shows afterwards
            bool copyLeft;
        };
        const QString unsaved = QStringLiteral("printf(1)\nprintf(\"未保存\")2");
        // The order matters: restoring leaves the copy in place, so the second start is offered
        // the same text again. Discarding then removes it.
        for (const Case& c :
             {Case{"恢复", unsaved, true}, Case{"丢弃", QStringLiteral("printf(1)\nprintf(\"未保存\")"), false}}) {
            QString offered;
            // Keeps the text of the offer and presses the button with the wanted label. It must be
            // set up before the window opens, since the box comes from the start itself.
            DialogAnswers answers({[&](QWidget* box) {
                offered = static_cast<QMessageBox*>(box)->text();
                for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                    if (button->text() == QString::fromUtf8(c.answer)) button->click();
            }});
            window = OpenWindow(home, desktop);
            QTRY_COMPARE(answers.seen, QStringList{QStringLiteral("提示:")});
            QVERIFY2(offered.contains(QStringLiteral("default.rvx")), qPrintable(offered));
            QCOMPARE(window->editor()->toPlainText(), c.editor);
            QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/default.rvx")));
            // Waits twice the delay of the copy's writing, so that a late write or removal would
            // show in the check below.
            QTest::qWait(EditorRecovery::kWriteDelayMs * 2);
            QCOMPARE(QFileInfo::exists(copy), c.copyLeft);
            if (c.copyLeft) {
                // Restored as an edit not saved yet: marked so, and Ctrl+Z shows the file as it is.
                QVERIFY(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("default.rvx编辑中")));
                QCOMPARE(window->form()->cmBox_LoadInstruction->currentText(), QStringLiteral("default"));
                QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(1)\nprintf(\"未保存\")"));
                // Goes forward to the unsaved text again. The window must end with it, or the next
                // pass would have no copy to discard.
                QTest::keyClick(window->editor(), Qt::Key_Y, Qt::ControlModifier);
            }
            window.reset();
        }

        {
            // Nothing left to offer: the next start asks nothing.
            DialogAnswers none({[](QWidget* box) { box->close(); }});
            window = OpenWindow(home, desktop);
            // The offer would come through the event loop, so it gets time to appear before its
            // absence is taken as proof.
            QTest::qWait(300);
            QCOMPARE(none.seen, QStringList());
        }

        // Text typed with no script file at all is kept too, and comes back with none.
        QFile::remove(home.path(QStringLiteral("RVXFiles/default.rvx")));
        // With the default script gone, the window starts with no current file, and the text typed
        // belongs to none.
        window = OpenWindow(home, desktop);
        QTest::keyClicks(window->editor(), QStringLiteral("printf(3)"));
        window.reset();
        DialogAnswers restored({[](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }}); // closing restores
        window = OpenWindow(home, desktop);
        // Escape closes the box without choosing a button, and that must count as restoring: text
        // is lost only on request.
        QTRY_COMPARE(restored.seen.size(), 1);
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(3)"));
        QCOMPARE(window->library().currentScriptFile(), QString());
        QCOMPARE(window->form()->cmBox_LoadInstruction->currentText(), QString());
    }

    void lineSpacingStaysTheSame() {
        // Typed, re-indented or loaded, the editor's lines stand the same distance apart.
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/two.rvx"), "printf(1)\r\nprintf(2)");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* editor = window->editor();
        // The distance between the tops of a line and the one before it, taken from the finished
        // layout. It therefore covers any spacing that the text's formats add.
        const auto lineDistance = [editor](int line = 1) {
            QTextDocument* document = editor->document();
            QAbstractTextDocumentLayout* layout = document->documentLayout();
            return layout->blockBoundingRect(document->findBlockByNumber(line)).top() -
                   layout->blockBoundingRect(document->findBlockByNumber(line - 1)).top();
        };
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("if(a)"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("b"));
        // The distance between typed lines is the measure for all later checks.
        const qreal typed = lineDistance();
        QVERIFY(typed > 0);
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("if(a)\n    b\n"));
        QCOMPARE(lineDistance(), typed);
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("two"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("printf(1)\nprintf(2)"));
        QCOMPARE(lineDistance(), typed);
        // The caret goes to the end of the loaded text, so that Return continues after its last
        // line.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("c"));
        QCOMPARE(lineDistance(2), typed); // a line typed after the loaded ones
    }

    void scriptLibrary() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "d");
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        // The file holds GBK bytes, which the load must recognise and turn into the right
        // characters.
        home.write(QStringLiteral("RVXFiles/gbk.rvx"), gbk->fromUnicode(QStringLiteral("printf(\"你好\")")));
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        Ui::MainWindow* ui = window->form();
        QTextEdit* editor = window->editor();

        // Written after the window has filled its list. Choosing an item reads the folder again,
        // which is why "later" is expected at the end of the list below.
        home.write(QStringLiteral("RVXFiles/later.rvx"), "");
        ui->cmBox_LoadInstruction->setCurrentText(QStringLiteral("gbk"));
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("gbk"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("printf(\"你好\")")); // a file from Windows
        // A choice from the list starts the history afresh with the loaded text.
        QCOMPARE(window->editorController().history().count(), 1);
        QCOMPARE(ui->cmBox_LoadInstruction->itemText(ui->cmBox_LoadInstruction->count() - 1), QStringLiteral("later"));

        // Ctrl+S writes the current file, trimmed, with CR LF.
        window->editorController().HighlightInstructions(editor, QStringLiteral("  a\nb  \n"));
        window->activateWindow();
        // The key goes to the window as a shortcut, which works only while the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get(), 20000));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(home.read(QStringLiteral("RVXFiles/gbk.rvx")), QByteArray("a\r\nb"));

        // Save as inside the script folder: "y.z.rvx" is listed and current as "y.rvx".
        const QString yz = home.path(QStringLiteral("RVXFiles/y.z.rvx"));
        // The answers are used in order: the first is for the file chooser, the second for the
        // message box after it.
        DialogAnswers saveInside({[&](QWidget* w) { ChooseFile(w, yz); },
                                  [](QWidget* box) {
                                      QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("保存成功!"));
                                      box->close();
                                  }});
        window->library().on_pBtn_InstructionSaveAs_clicked();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/y.z.rvx")), QByteArray("a\r\nb"));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/y.rvx")));
        QCOMPARE(ui->cmBox_LoadInstruction->currentText(), QStringLiteral("y"));

        // Save as elsewhere keeps the current file; Ctrl+S then writes the earlier one.
        window->library().setCurrentScriptFile(home.path(QStringLiteral("RVXFiles/default.rvx")));
        const QString outside = home.path(QStringLiteral("elsewhere.rvx"));
        DialogAnswers saveOutside({[&](QWidget* w) { ChooseFile(w, outside); }, [](QWidget* box) { box->close(); }});
        // A new text, so that the files written next can be told from the ones saved above.
        window->editorController().HighlightInstructions(editor, QStringLiteral("second"));
        window->library().on_pBtn_InstructionSaveAs_clicked();
        QCOMPARE(home.read(QStringLiteral("elsewhere.rvx")), QByteArray("second"));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/default.rvx")));
        // The save outside the script folder must not have changed the current file, so this goes
        // to default.rvx.
        window->library().SaveRbFile();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray("second"));

        // A list item whose file is gone: the box, the missing path current anyway, history reset.
        QFile::remove(home.path(QStringLiteral("RVXFiles/later.rvx")));
        DialogAnswers missing({[](QWidget* box) {
            QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("RVXFiles文件夹中不存在该文件!"));
            box->close();
        }});
        // The item is chosen by a name the list still has, although its file was just removed.
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("later"));
        QCOMPARE(missing.seen, QStringList{QStringLiteral("提示:")});
        // The editor keeps its text, as there was nothing to load.
        QCOMPARE(editor->toPlainText(), QStringLiteral("second"));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/later.rvx")));
        QCOMPARE(window->editorController().history().count(), 1);
        window->library().SaveRbFile(); // no file: nothing written, nothing said
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("RVXFiles/later.rvx"))));
    }

    void runSavesOnlyAChangedScript() {
        ProgramHome home;
        // What the editor cannot show byte for byte: a zero byte and the text after it, bytes that are no text.
        static const char kWithZero[] = "printf(\"a\")\r\n\0after the zero byte\r\n";
        // The length is given because a QByteArray made from the pointer alone would end at the
        // zero byte. The minus 1 leaves out the terminator that the compiler adds to the literal.
        const QByteArray withZero(kWithZero, sizeof kWithZero - 1);
        home.write(QStringLiteral("RVXFiles/default.rvx"), withZero);
        home.write(QStringLiteral("RVXFiles/odd.rvx"), QByteArray("\xff\xfe\x80\x81"));
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        home.write(QStringLiteral("RVXFiles/gbk.rvx"), gbk->fromUnicode(QStringLiteral("printf(\"你好\")\r\n")));
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QPushButton* run = window->runButton();

        run->click();
        QTRY_VERIFY(run->isEnabled());
        // The run must not write the file at all: saving what the editor shows would lose the text
        // after the zero byte.
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), withZero);
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("odd"));
        run->click();
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(home.read(QStringLiteral("RVXFiles/odd.rvx")), QByteArray("\xff\xfe\x80\x81"));

        // Changed: written back in the code page it was read in.
        window->library().on_cmBox_LoadInstruction_activated(QStringLiteral("gbk"));
        // Trimmed first, so that the line break at the end of the file does not leave an empty
        // line before the added statement.
        window->editor()->setPlainText(window->editor()->toPlainText().trimmed() +
                                       QStringLiteral("\nprintf(\"再见\")"));
        run->click();
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(home.read(QStringLiteral("RVXFiles/gbk.rvx")),
                 gbk->fromUnicode(QStringLiteral("printf(\"你好\")\r\nprintf(\"再见\")")));
        QCOMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("你好\n再见\n"));

        // A character GBK lacks: the file becomes UTF-8 rather than lose it, and stays UTF-8 without it.
        window->editor()->setPlainText(QStringLiteral("printf(\"你好😀\")"));
        window->library().SaveRbFile();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/gbk.rvx")), QStringLiteral("printf(\"你好😀\")").toUtf8());
        window->editor()->setPlainText(QStringLiteral("printf(\"你好\")"));
        window->library().SaveRbFile();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/gbk.rvx")), QStringLiteral("printf(\"你好\")").toUtf8());
    }

    void saveAsBareNameAndFailures() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        window->editor()->setPlainText(QStringLiteral("printf(1)"));
        // The chosen name has no suffix. The save must add ".rvx" and leave no file under the bare
        // name.
        DialogAnswers bare({[&](QWidget* w) { ChooseFile(w, home.path(QStringLiteral("RVXFiles/saved1"))); },
                            [](QWidget* box) {
                                QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("保存成功!"));
                                box->close();
                            }});
        window->library().on_pBtn_InstructionSaveAs_clicked();
        // Both answers were used, so the chooser and the message box did appear.
        QCOMPARE(bare.seen.size(), 2);
        QCOMPARE(home.read(QStringLiteral("RVXFiles/saved1.rvx")), QByteArray("printf(1)"));
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("RVXFiles/saved1"))));
        QCOMPARE(window->library().currentScriptFile(), home.path(QStringLiteral("RVXFiles/saved1.rvx")));
        window->editor()->setPlainText(QStringLiteral("printf(2)"));
        window->library().SaveRbFile();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/saved1.rvx")), QByteArray("printf(2)"));

        // A save that fails says so: a folder where nothing can be written, a current file that is gone.
        DialogAnswers blocked({[&](QWidget* w) { ChooseFile(w, QStringLiteral("/proc/saved.rvx")); },
                               [](QWidget* box) {
                                   QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("保存失败!"));
                                   box->close();
                               }});
        // No file can be created directly in /proc, so this save fails whatever rights the user
        // has.
        window->library().on_pBtn_InstructionSaveAs_clicked();
        QCOMPARE(blocked.seen.size(), 2);
        QFile::remove(home.path(QStringLiteral("RVXFiles/saved1.rvx")));
        // The current file was removed from outside. The save must report this in the status line
        // and not pass in silence.
        window->library().SaveRbFile();
        QVERIFY(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("未保存")));
    }

    void loadRemembersTheFolder() {
        ProgramHome home;
        const QString file = home.write(QStringLiteral("work/a.rvx"), "loaded");
        home.write(QStringLiteral("RVXFiles/a.rvx"), "");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QComboBox* list = window->form()->cmBox_LoadInstruction;
        // Nothing is selected in the list, so the check further down would notice if the load
        // picked the entry "a", which names a different file of the same name.
        list->setCurrentIndex(-1);
        QString startedIn;
        // Notes the folder in which the chooser opens before it picks the file; with nothing
        // remembered yet, that is the script folder.
        DialogAnswers answers({[&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            startedIn = dialog->directory().absolutePath();
            ChooseFile(dialog, file);
        }});
        window->editor()->setPlainText(QStringLiteral("before"));
        window->library().SaveRbFile(); // nowhere to save: the status line says so in red
        QVERIFY(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("未保存")));
        window->library().on_pBtn_Loadrvx_clicked();
        QCOMPARE(window->form()->lb_ShowDisposingFile->text(), KeyHintText()); // about the text replaced
        QCOMPARE(startedIn, QDir(home.path(QStringLiteral("RVXFiles"))).absolutePath());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("loaded"));
        QCOMPARE(window->library().currentScriptFile(), file);
        QCOMPARE(list->currentIndex(), -1); // "a" is listed already: the list stays as it was
        // The setting holds the full path of the loaded file, not only its folder.
        QCOMPARE(readSettingFromFile(home), file);
        QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
        // Loading through the chooser adds to the history, so undo gets back the replaced text. A
        // choice from the list starts the history afresh instead.
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("before")); // the text before the load
    }

    void helpFolderWhereverItOpens_data() {
        // A test column of this type needs the metatype declaration at the top.
        QTest::addColumn<platform::Status>("opener");
        QTest::addColumn<QString>("reason"); // what the status line says went wrong, empty when nothing did
        QTest::newRow("opened") << platform::Status::Ok << QString();
        QTest::newRow("no opener") << platform::Status::NotAvailable << QStringLiteral("此桌面没有打开程序"); // its why
        QTest::newRow("nothing opens folders") << platform::Status::Failed << QStringLiteral("文件管理器");
    }

    void helpFolderWhereverItOpens() {
        // Whatever the desktop does with the folder, the status line says where the guide is.
        QFETCH(platform::Status, opener);
        QFETCH(QString, reason);
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        // Set after the window has opened, so it concerns only the click that follows.
        desktop.openAnswer = opener;
        window->form()->pBtn_ExplainTxt->click();
        // The desktop is given the folder as an encoded file URL, not as a plain path.
        QVERIFY(CallsOf(desktop).contains(QStringLiteral("openExternally ") +
                                          QUrl::fromLocalFile(home.path(QStringLiteral("Learn/"))).toEncoded()));
        // The status line holds markup, so it is reduced to the visible text before it is
        // searched.
        const QString said =
            QTextDocumentFragment::fromHtml(window->form()->lb_ShowDisposingFile->text()).toPlainText();
        QVERIFY2(said.contains(QStringLiteral("user-guide.md")), qPrintable(said));
        // An empty reason marks the row where the folder opened: no failure may be mentioned.
        // Otherwise the text must give the reason and the guide's full path, so that the user can
        // find it by hand.
        if (reason.isEmpty()) {
            QVERIFY2(!said.contains(QStringLiteral("无法")), qPrintable(said));
        } else {
            QVERIFY2(said.contains(QStringLiteral("无法打开文件夹")) && said.contains(reason) &&
                         said.contains(home.path(QStringLiteral("Learn/user-guide.md"))),
                     qPrintable(said));
        }
    }

    void desktopWithoutHotkeysSaysSo() {
        // Where the key hint would promise Ctrl+E, the window says why no hotkey works on this desktop.
        ProgramHome home;
        FilesDesktop desktop;
        // Has to be set before the window opens, since the hotkeys are registered during the
        // start.
        desktop.makeUnavailable(platform::Service::Hotkeys, "没有全局快捷键的协议");
        auto window = OpenWindow(home, desktop);
        const QString status = window->form()->lb_ShowDisposingFile->text();
        QVERIFY2(status.contains(QStringLiteral("系统热键在此桌面(fake)上不可用：没有全局快捷键的协议")),
                 qPrintable(status));
    }

    void learnFolderKeepsTheUsersChanges() {
        // The guide and the examples come from the program's shipped files; what the user changed stays.
        ProgramHome home;
        // Written before the start, which puts the guide in this very place; the user's version
        // must win.
        home.write(QStringLiteral("Learn/user-guide.md"), "my notes");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QCOMPARE(home.read(QStringLiteral("Learn/user-guide.md")), QByteArray("my notes"));
        QFile shipped(QStringLiteral(RENDAVOXIL_SOURCE_DIR "/examples/hello.rvx"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // A file that was not there yet is copied byte for byte from the shipped one.
        QCOMPARE(home.read(QStringLiteral("Learn/examples/hello.rvx")), shipped.readAll());
        // The examples are read where the program put them: they speak of the program, not of the source
        // checkout's ./run.
        const QDir examples(home.path(QStringLiteral("Learn/examples")));
        for (const QString& name : examples.entryList({QStringLiteral("*.rvx")}, QDir::Files))
            QVERIFY2(!home.read(QStringLiteral("Learn/examples/") + name).contains("./run"), qPrintable(name));
    }

    void folderThatCannotBeCreated() {
        ProgramHome home;
        // A plain file takes the folder's name, so the folder cannot be created. The window must
        // say so, still run scripts from the editor, and leave the file alone.
        home.write(QStringLiteral("RVXFiles"), "a file where the folder should be");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QVERIFY(window->form()->lb_ShowDisposingFile->text().contains(QStringLiteral("无法创建脚本文件夹")));
        window->editor()->setPlainText(QStringLiteral("printf(\"still runs\")"));
        window->runButton()->click();
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("still runs\n"));
        QCOMPARE(home.read(QStringLiteral("RVXFiles")), QByteArray("a file where the folder should be"));
    }

private:
    // Returns the value after "hisFolderPath=" up to the CR LF, or an empty string when the key is
    // missing. For "hisFolderPath=/a" at the start of the file, the key takes 14 bytes and the
    // line ends at 16, so 16 - 0 - 14 = 2 bytes are taken: "/a".
    static QString readSettingFromFile(const ProgramHome& home) {
        const QByteArray text = home.read(QStringLiteral("Rendavoxil.rvs"));
        const QByteArray key = "hisFolderPath=";
        const int at = text.indexOf(key);
        return at < 0 ? QString()
                      : QString::fromUtf8(text.mid(at + key.size(), text.indexOf("\r\n", at) - at - key.size()));
    }
};

// Real windows of other tests on a shared display could take the focus or a key meant for them.
RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(MainWindowTest)
#include "tst_mainwindow.moc"
