// The main window on a real X server: start modes, settings applied at start, the title rule, the tray,
// running from the editor and by name, the thread's dialogs, the editor's change handling and keys,
// and the script library.
#include "support/privatedesktop.h"
#include "shell/systemtray.h"
#include "windowfixture.h"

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
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCodec>
#include <QTextEdit>
#include <QApplication>
#include <QtTest>
#include <ui_mainwindow.h>

namespace {

const QString kIdleButton = QStringLiteral("执行指令(Ctrl+E)");

void pressKey(QWidget* widget, int key) {
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
}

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
    }

    void normalStartAppliesSettings() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "printf(\"start\")\r\nx = 1");
        for (const char* name : {"b.rvx", "A.RVX", "notes.txt", "x.y.rvx"})
            home.write(QStringLiteral("RVXFiles/") + QLatin1String(name), "");
        home.write(QStringLiteral("Rendavoxil.rvs"), "autoRun=y\r\nrvxFileRun=Y\r\nCtrl_3=y\r\nCtrl_0=yes\r\n"
                                                     "Ctrl_5=n\r\nCtrlPath_1=/tmp/one.rvx\r\nExcAtOncePath=/x.rvx\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        Ui::MainWindow* ui = window->form();

        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("澜岫桌面编程1.0"));
        QCOMPARE(window->pos(), QPoint(480, 120)); // centred across, a third down, on 1920 x 1080
        QCOMPARE(window->size(), QSize(960, 720));
        QVERIFY(window->tray() && window->tray()->isVisible());
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("澜岫桌面编程"));
        QCOMPARE(ui->tabWidget->currentIndex(), 0);

        QStringList items;
        for (int i = 0; i < ui->cmBox_LoadInstruction->count(); ++i)
            items << ui->cmBox_LoadInstruction->itemText(i);
        QCOMPARE(items, (QStringList{"default", "A", "b", "x"}));
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("printf(\"start\")\nx = 1"));
        QCOMPARE(window->currentScriptFile(), home.path(QStringLiteral("RVXFiles/default.rvx")));
        QCOMPARE(window->editHistory().count(), 1);

        QVERIFY(ui->cBox_AutoRun->isChecked());
        QVERIFY(!ui->cBox_RbFileRun->isChecked()); // exactly "y" only
        QVERIFY(ui->cBox_KeyToPerform_3->isChecked());
        QVERIFY(ui->cBox_KeyToPerform_0->isChecked());
        QVERIFY(!ui->cBox_KeyToPerform_5->isChecked());
        QCOMPARE(ui->lEdt_KeyToPerform_1->text(), QStringLiteral("/tmp/one.rvx"));
        QCOMPARE(ui->lEdt_ExecuteAtOnce->text(), QStringLiteral("/x.rvx"));
        QCOMPARE(desktop.hotkeys(),
                 (std::vector<std::string>{"registerHotkey 1 77", "registerHotkey 2 81", "registerHotkey 3 69",
                                           "registerHotkey 4 87", "registerHotkey 5 75", "registerHotkey 9 51",
                                           "registerHotkey 16 48"}));
        QCOMPARE(ui->lb_ShowDisposingFile->text(), MainWindow::KeyHintText());
        QVERIFY(ui->lb_ShowDisposingFile->text().startsWith(
            QStringLiteral("<span style=\" color:#00aa00;\">Ctrl+E</span>执行下列指令,")));
        QVERIFY(QFileInfo(home.path(QStringLiteral("BmpLibrary"))).isDir());
        QVERIFY(QFileInfo::exists(home.path(QStringLiteral("Learn/user-guide.md"))));

        if (qEnvironmentVariableIsSet("RVX_SCREENSHOT")) {
            QTest::qWait(500);
            window->grab().save(qEnvironmentVariable("RVX_SCREENSHOT"));
            ui->tabWidget->setCurrentIndex(1);
            QTest::qWait(200);
            window->grab().save(qEnvironmentVariable("RVX_SCREENSHOT") + QStringLiteral(".settings.png"));
        }
    }

    void autorunStartLivesInTheTray() {
        ProgramHome home;
        home.write(QStringLiteral("Rendavoxil.rvs"), "SoftPositionX=10\r\nSoftPositionY=20\r\nSoftWidth=700\r\n"
                                                     "SoftHeight=500\r\nOEMVersion=My Tool\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop, QStringLiteral("-autorun"));
        QVERIFY(!window->isVisible());
        QVERIFY(window->tray()->isVisible());
        QCOMPARE(window->size(), QSize(700, 500));
        QCOMPARE(window->windowTitle(), QStringLiteral("My Tool1.0"));
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("My Tool"));
        QVERIFY(window->form()->gBox_Explain->isHidden());

        emit window->tray()->activated(QSystemTrayIcon::Context);
        QVERIFY(!window->isVisible());
        emit window->tray()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(960, 720)); // the startup size, not the saved one

        window->close(); // closing hides; the program lives on
        QVERIFY(!window->isVisible());
        window->tray()->menu()->actions().at(0)->trigger(); // "软件设置"
        QVERIFY(window->isVisible());
        QCOMPARE(window->tray()->menu()->actions().at(1)->text(), QStringLiteral("退出程序"));
    }

    void positionWithoutSizeFallsToMinimum() {
        ProgramHome home;
        home.write(QStringLiteral("Rendavoxil.rvs"), "SoftPositionX=abc\r\nSoftPositionY=40\r\n");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QCOMPARE(window->pos(), QPoint(0, 40)); // not a number counts as 0
        QCOMPARE(window->size(),
                 window->minimumSizeHint().expandedTo(window->minimumSize()).boundedTo(QSize(960, 720)));
    }

    void runButtonFlow() {
        ProgramHome home;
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
        QCOMPARE(window->editHistory().count(), 1 + 11 + 1 + 13); // one entry per keystroke
        QCOMPARE(ui->lb_ShowDisposingFile->text(),
                 QStringLiteral("<span style=\" color:#00aa00;\">default.rvx编辑中, [Ctrl+S]保存!</span>"));
        ui->tEdt_Printf->setPlainText(QStringLiteral("old output"));

        QTest::mouseClick(run, Qt::LeftButton);
        QCOMPARE(run->text(), QStringLiteral("停止执行(Ctrl+Q)"));
        QVERIFY(!run->isEnabled());
        QCOMPARE(ui->lb_ShowDisposingFile->text(), MainWindow::KeyHintText());
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(run->text(), kIdleButton);
        QCOMPARE(ui->tEdt_Printf->toPlainText(), QStringLiteral("a\nb\n"));
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray("printf(\"a\")\r\nprintf(\"b\")"));

        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("printf(\"ok\")"));
        pressKey(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("no such statement"));
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(ui->tEdt_Printf->toPlainText(), QStringLiteral("ok\n"));
        QVERIFY2(ui->lb_ShowDisposingFile->text().contains(QStringLiteral("第2行有误")),
                 qPrintable(ui->lb_ShowDisposingFile->text()));
        QVERIFY(ui->lb_ShowDisposingFile->text().contains(QStringLiteral("color:red")));

        editor->clear(); // an empty script runs and ends at once
        QTest::mouseClick(run, Qt::LeftButton);
        QTRY_VERIFY(run->isEnabled());
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray());
    }

    void oemTitleCommand() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        window->editor()->setPlainText(QStringLiteral("OEMbyDunmorwick->  My Tool  "));
        window->runButton()->click();
        QCOMPARE(window->windowTitle(), QStringLiteral("My Tool1.0"));
        QCOMPARE(window->tray()->toolTip(), QStringLiteral("My Tool"));
        QVERIFY(window->form()->gBox_Explain->isHidden());
        QCOMPARE(home.read(QStringLiteral("Rendavoxil.rvs")), QByteArray("OEMVersion=My Tool\r\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());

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
        name->setText(QStringLiteral("demo"));
        pressKey(name, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        QVERIFY(name->text().isEmpty());
        QTRY_COMPARE(window->form()->tEdt_Printf->toPlainText(), QStringLiteral("demo\n"));
        QTRY_VERIFY(window->runButton()->isEnabled());

        window->ShowSoftWindow();
        window->form()->tEdt_Printf->clear();
        name->setText(QStringLiteral("missing"));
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
            thread.dialogPending() = true;
            thread.context().messageAnswer = -5;
            DialogAnswers answers({c.answer});
            window->on_Signal_Message(QStringLiteral("hello"), QStringLiteral("OK"), QStringLiteral("Cancel"));
            QCOMPARE(answers.seen, QStringList{QStringLiteral("Message:")});
            QCOMPARE(thread.context().messageAnswer.load(), c.expected);
            QVERIFY(!thread.dialogPending());
            QVERIFY(window->isVisible()); // the window comes back for the box
        }

        thread.dialogPending() = true;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        DialogAnswers typed({[&echo](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>();
            echo = field->echoMode();
            QTest::keyClicks(field, QStringLiteral("secret"));
            QTest::keyClick(field, Qt::Key_Return);
        }});
        window->on_Signal_Input(QStringLiteral("password?"), QStringLiteral("*"));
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
        window->on_Signal_Input(QStringLiteral("name?"), QStringLiteral("x"));
        QCOMPARE(echo, QLineEdit::Normal);
        QCOMPARE(thread.context().inputAnswer(), QString());
        QVERIFY(!thread.dialogPending());
    }

    void clipboardAndTrayAnimation() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop, QStringLiteral("-autorun"));
        window->on_ClipboardSetText(QStringLiteral("copied"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
        window->on_ClipboardSetText(QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        const QImage idle = window->tray()->icon().pixmap(32).toImage();
        QVector<QImage> frames;
        for (int step : {0, 11, 22, 33, 44}) {
            window->on_Signal_StepNum(step);
            QTest::qWait(100); // the icon follows the latest step at most every 40 ms
            frames << window->tray()->icon().pixmap(32).toImage();
        }
        // A burst of steps shows its latest one, not a backlog.
        for (int step = 55; step <= 55 + 11 * 1000; step += 11)
            window->on_Signal_StepNum(step);
        QTest::qWait(100);
        const int frameOfRemainder[] = {0, 3, 2, 1}; // frames[] holds the steps 0, 11, 22, 33
        QCOMPARE(window->tray()->icon().pixmap(32).toImage(), frames[frameOfRemainder[(55 + 11 * 1000) % 4]]);
        QVERIFY(frames[0] != idle);
        QCOMPARE(frames[4], frames[0]); // 0 and 44 both show the fourth running picture
        QVERIFY(frames[1] != frames[0] && frames[2] != frames[1] && frames[3] != frames[2]);
        window->StopInstructionRun();
        QCOMPARE(window->tray()->icon().pixmap(32).toImage(), idle);
    }

    void editorKeepsCaretAndHistory() {
        ProgramHome home;
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QTextEdit* editor = window->editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier); // right after start: the start entry
        QCOMPARE(window->editHistory().current(), 1);
        QCOMPARE(editor->toPlainText(), QString());

        QTest::keyClicks(editor, QStringLiteral("ab"));
        QCOMPARE(window->form()->lb_ShowDisposingFile->text(), MainWindow::KeyHintText()); // no file, no marker
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);
        editor->setTextCursor(cursor);
        QTest::keyClicks(editor, QStringLiteral("X"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("aXb"));
        QCOMPARE(editor->textCursor().position(), 2);
        QCOMPARE(window->editHistory().count(), 4);

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(editor->textCursor().position(), 2);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("a"));
        QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("ab"));
        QCOMPARE(window->editHistory().count(), 4); // walking adds nothing

        // Tab replaces the selection by four blanks.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(editor->toPlainText(), QStringLiteral("    "));

        // Ctrl+I re-indents, records one entry and leaves the caret at the start.
        window->HighlightInstructions(editor, QStringLiteral("if(a)\n\tb\nc"));
        const int before = window->editHistory().count();
        QTest::keyClick(editor, Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("if(a)\n    b\nc\n"));
        QCOMPARE(editor->textCursor().position(), 0);
        QCOMPARE(window->editHistory().count(), before + 1);

        // Ctrl+/ comments out the selection.
        cursor = editor->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("//if(a)\n")), qPrintable(editor->toPlainText()));
        cursor.setPosition(0);
        cursor.setPosition(13, QTextCursor::KeepAnchor); // "//if(a)\n    b"
        editor->setTextCursor(cursor);
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY2(editor->toPlainText().startsWith(QStringLiteral("/*\n//if(a)\n    b\n*/\nc")),
                 qPrintable(editor->toPlainText()));
    }

    void scriptLibrary() {
        ProgramHome home;
        home.write(QStringLiteral("RVXFiles/default.rvx"), "d");
        QTextCodec* gbk = QTextCodec::codecForName("GBK");
        home.write(QStringLiteral("RVXFiles/gbk.rvx"), gbk->fromUnicode(QStringLiteral("printf(\"你好\")")));
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        Ui::MainWindow* ui = window->form();
        QTextEdit* editor = window->editor();

        home.write(QStringLiteral("RVXFiles/later.rvx"), "");
        ui->cmBox_LoadInstruction->setCurrentText(QStringLiteral("gbk"));
        window->on_cmBox_LoadInstruction_activated(QStringLiteral("gbk"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("printf(\"你好\")")); // a file from Windows
        QCOMPARE(window->editHistory().count(), 1);
        QCOMPARE(ui->cmBox_LoadInstruction->itemText(ui->cmBox_LoadInstruction->count() - 1), QStringLiteral("later"));

        // Ctrl+S writes the current file, trimmed, with CR LF.
        window->HighlightInstructions(editor, QStringLiteral("  a\nb  \n"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(home.read(QStringLiteral("RVXFiles/gbk.rvx")), QByteArray("a\r\nb"));

        // Save as inside the script folder: "y.z.rvx" is listed and current as "y.rvx".
        const QString yz = home.path(QStringLiteral("RVXFiles/y.z.rvx"));
        DialogAnswers saveInside({[&](QWidget* w) { ChooseFile(w, yz); },
                                  [](QWidget* box) {
                                      QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("保存成功!"));
                                      box->close();
                                  }});
        window->on_pBtn_InstructionSaveAs_clicked();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/y.z.rvx")), QByteArray("a\r\nb"));
        QCOMPARE(window->currentScriptFile(), home.path(QStringLiteral("RVXFiles/y.rvx")));
        QCOMPARE(ui->cmBox_LoadInstruction->currentText(), QStringLiteral("y"));

        // Save as elsewhere keeps the current file; Ctrl+S then writes the earlier one.
        window->setCurrentScriptFile(home.path(QStringLiteral("RVXFiles/default.rvx")));
        const QString outside = home.path(QStringLiteral("elsewhere.rvx"));
        DialogAnswers saveOutside({[&](QWidget* w) { ChooseFile(w, outside); }, [](QWidget* box) { box->close(); }});
        window->HighlightInstructions(editor, QStringLiteral("second"));
        window->on_pBtn_InstructionSaveAs_clicked();
        QCOMPARE(home.read(QStringLiteral("elsewhere.rvx")), QByteArray("second"));
        QCOMPARE(window->currentScriptFile(), home.path(QStringLiteral("RVXFiles/default.rvx")));
        window->SaveRbFile();
        QCOMPARE(home.read(QStringLiteral("RVXFiles/default.rvx")), QByteArray("second"));

        // A list item whose file is gone: the box, the missing path current anyway, history reset.
        QFile::remove(home.path(QStringLiteral("RVXFiles/later.rvx")));
        DialogAnswers missing({[](QWidget* box) {
            QCOMPARE(static_cast<QMessageBox*>(box)->text(), QStringLiteral("RVXFiles文件夹中不存在该文件!"));
            box->close();
        }});
        window->on_cmBox_LoadInstruction_activated(QStringLiteral("later"));
        QCOMPARE(missing.seen, QStringList{QStringLiteral("提示:")});
        QCOMPARE(editor->toPlainText(), QStringLiteral("second"));
        QCOMPARE(window->currentScriptFile(), home.path(QStringLiteral("RVXFiles/later.rvx")));
        QCOMPARE(window->editHistory().count(), 1);
        window->SaveRbFile(); // no file: nothing written, nothing said
        QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("RVXFiles/later.rvx"))));
    }

    void loadRemembersTheFolder() {
        ProgramHome home;
        const QString file = home.write(QStringLiteral("work/a.rvx"), "loaded");
        home.write(QStringLiteral("RVXFiles/a.rvx"), "");
        FilesDesktop desktop;
        auto window = OpenWindow(home, desktop);
        QComboBox* list = window->form()->cmBox_LoadInstruction;
        list->setCurrentIndex(-1);
        QString startedIn;
        DialogAnswers answers({[&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            startedIn = dialog->directory().absolutePath();
            ChooseFile(dialog, file);
        }});
        window->editor()->setPlainText(QStringLiteral("before"));
        window->on_pBtn_Loadrvx_clicked();
        QCOMPARE(startedIn, QDir(home.path(QStringLiteral("RVXFiles"))).absolutePath());
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("loaded"));
        QCOMPARE(window->currentScriptFile(), file);
        QCOMPARE(list->currentIndex(), -1); // "a" is listed already: the list stays as it was
        QCOMPARE(readSettingFromFile(home), file);
        QTest::keyClick(window->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window->editor()->toPlainText(), QStringLiteral("before")); // the text before the load
    }

    void folderThatCannotBeCreated() {
        ProgramHome home;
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
