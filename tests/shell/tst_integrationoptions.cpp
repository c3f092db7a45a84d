// The settings page's integration options: what each control asks of the desktop and writes to the
// settings file, with the file chooser and the message box answered as a user would.
#include "platform/fake/fakeplatform.h"
#include "runtime/startupvalues.h"
#include "shell/desktophelpers.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"
#include "support/scriptharness.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <ui_mainwindow.h>

namespace {

// Answers the next file chooser: picks path, or cancels when path is empty.
void answerNextFileDialog(const QString& path) {
    // Armed before the click that opens the chooser: the click blocks while the dialog runs its
    // own event loop, and that loop fires this timer. QTRY_VERIFY then polls until the chooser is
    // the active modal widget.
    QTimer::singleShot(0, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        // QFileDialog::accept is protected while QDialog::accept is public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Answers the next message box, keeping its title and text.
void answerNextMessageBox(QString& title, QString& text) {
    // title and text are captured by reference and filled in later, so they must outlive the box.
    // They are ready once the click that opened it returns, because accept ends the box's event
    // loop.
    QTimer::singleShot(0, [&title, &text] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
}

} // namespace

// Each test clicks through a fresh window in a temporary program directory. The fake desktop
// records what the window asks of it, and the settings file is read back from disk.
class IntegrationOptions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void autostartAndAssociation_data();
    void autostartAndAssociation();
    void refusedByTheDesktop_data();
    void refusedByTheDesktop();
    void executeAtOnce();
    void chosenFiles_data();
    void chosenFiles();
    void windowGeometry();
    void recorderPauseThresholdIsKept();
    void textsSayWhatIsWritten();

private:
    Ui::MainWindow& form() { return *window_->form(); }
    // Reads the file anew on each call, so a check sees what was really written and not what the
    // window holds in memory.
    QString setting(const QString& key) { return readSetting(ReadSettingsText(startupValues().settingsFilePath), key); }

    std::unique_ptr<QTemporaryDir> dir_;
    platform::fake::FakePlatform desktop_;
    std::unique_ptr<MainWindow> window_;
};

void IntegrationOptions::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // The program directory has to be set before the window is made, and setting() finds the
    // settings file through the same startup values.
    UseProgramDirectory(dir_->path(), dir_->path() + "/bin/rendavoxil");
    window_ = std::make_unique<MainWindow>(desktop_);
    // One fake desktop serves all tests. Clearing it here leaves only the calls made by the test's
    // own clicks, which autostartAndAssociation compares as a whole list.
    desktop_.clearCalls();
}

void IntegrationOptions::cleanup() {
    // The window goes first, so that init can replace the temporary directory with no window left
    // that uses it.
    window_.reset();
}

void IntegrationOptions::autostartAndAssociation_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("call");
    QTest::newRow("start at logon") << "cBox_AutoRun"
                                    << "autoRun"
                                    << "setAutostart";
    QTest::newRow(".rvx association") << "cBox_RbFileRun"
                                      << "rvxFileRun"
                                      << "setFileAssociation";
}

void IntegrationOptions::autostartAndAssociation() {
    QFETCH(QString, box);
    QFETCH(QString, key);
    QFETCH(QString, call);
    // Looked up by object name, so that one body serves both rows; the pointer is null if no box
    // has that name.
    auto* checkBox = window_->findChild<QCheckBox*>(box);
    QVERIFY(checkBox);
    const QString program = startupValues().programPath;
    checkBox->click();
    // The whole list is compared: the first click must cause exactly one call, for example
    // "setAutostart on " and the program path. After the second click only the last call is looked
    // at.
    QCOMPARE(CallsOf(desktop_), QStringList{call + " on " + program});
    QCOMPARE(setting(key), QString("y"));
    checkBox->click();
    QCOMPARE(CallsOf(desktop_).last(), call + " off " + program);
    QCOMPARE(setting(key), QString("n"));
}

void IntegrationOptions::refusedByTheDesktop_data() {
    // The same rows serve here; the call column is simply not fetched.
    autostartAndAssociation_data();
}

// A program path that the desktop's entries cannot hold (the desktop answers NotAvailable, with its reason): the
// user is told why, and the option stays off.
void IntegrationOptions::refusedByTheDesktop() {
    QFETCH(QString, box);
    QFETCH(QString, key);
    struct RefusingDesktop : platform::fake::FakePlatform {
        platform::Result setAutostart(bool enabled, const std::string& path) override {
            // The base version is still called, so the request is handled by the fake as usual
            // before the refusal is returned.
            FakePlatform::setAutostart(enabled, path);
            return platform::Result::unavailable("程序路径含有控制字符");
        }
        platform::Result setFileAssociation(bool enabled, const std::string& path) override {
            FakePlatform::setFileAssociation(enabled, path);
            return platform::Result::unavailable("程序路径含有控制字符");
        }
    } refusing;
    // The control character stands inside the folder name: the hex escape ends at "n", which is
    // not a hex digit, so the bytes are "bi", 0x01, "n".
    UseProgramDirectory(dir_->path(), dir_->path() + "/bi\x01n/rendavoxil");
    window_ = std::make_unique<MainWindow>(refusing);
    auto* checkBox = window_->findChild<QCheckBox*>(box);
    QString title, text;
    answerNextMessageBox(title, text);
    checkBox->click();
    QCOMPARE(title, QString("注意："));
    // The box must give both the desktop's reason and the path it is about.
    QVERIFY2(text.contains("控制字符") && text.contains(startupValues().programPath), qPrintable(text));
    QVERIFY(!checkBox->isChecked());
    // The refused option is stored as "n", not left at the "y" the click asked for.
    QCOMPARE(setting(key), QString("n"));
    // The window works on the local desktop object, so it must be destroyed before refusing goes
    // out of scope.
    window_.reset();
}

void IntegrationOptions::executeAtOnce() {
    form().cBox_ExecuteAtOnce->click();
    QCOMPARE(setting("executeAtOnce"), QString("y"));
    const QString script = dir_->path() + "/RVXFiles/at once.rvx";
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("printf(\"started\")");
    file.close();
    // The answer is armed before the click, because the click does not return until the chooser is
    // closed.
    answerNextFileDialog(script);
    form().pBtn_ExecuteAtOnce->click();
    QCOMPARE(form().lEdt_ExecuteAtOnce->text(), script);
    QCOMPARE(setting("ExcAtOncePath"), script);

    // The next start runs it.
    desktop_.existingPaths.insert(script.toStdString());
    // The fake desktop has its own set of existing paths, so the script is entered there besides
    // being on disk. The new window is built completely before the assignment destroys the old
    // one.
    window_ = std::make_unique<MainWindow>(desktop_);
    QVERIFY(form().cBox_ExecuteAtOnce->isChecked());
    QCOMPARE(form().lEdt_ExecuteAtOnce->text(), script);
    QTRY_VERIFY_WITH_TIMEOUT(form().tEdt_Printf->toPlainText().contains("started"), 5000);

    form().cBox_ExecuteAtOnce->click();
    QCOMPARE(setting("executeAtOnce"), QString("n"));
}

void IntegrationOptions::chosenFiles_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("key");
    QTest::newRow("Ctrl+1") << "pBtn_KeyToPerform_1"
                            << "lEdt_KeyToPerform_1"
                            << "CtrlPath_1";
    QTest::newRow("Ctrl+0") << "pBtn_KeyToPerform_0"
                            << "lEdt_KeyToPerform_0"
                            << "CtrlPath_0";
    QTest::newRow("at once") << "pBtn_ExecuteAtOnce"
                             << "lEdt_ExecuteAtOnce"
                             << "ExcAtOncePath";
}

void IntegrationOptions::chosenFiles() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, key);
    const QString script = dir_->path() + "/RVXFiles/job.rvx";
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto* lineEdit = window_->findChild<QLineEdit*>(edit);
    answerNextFileDialog(script);
    window_->findChild<QPushButton*>(button)->click();
    QCOMPARE(lineEdit->text(), script);
    QCOMPARE(setting(key), script);
    // A cancelled chooser changes nothing.
    lineEdit->setText("typed by hand");
    // An empty path makes the helper cancel. The field now differs from the stored path, so the
    // checks below would notice a cancel that cleared the field or wrote it to the file.
    answerNextFileDialog(QString());
    window_->findChild<QPushButton*>(button)->click();
    QCOMPARE(lineEdit->text(), QString("typed by hand"));
    QCOMPARE(setting(key), script);
}

void IntegrationOptions::windowGeometry() {
    window_->resize(1000, 780);
    window_->move(40, 60);
    // Move and resize pass through the window system and take effect later, so both are awaited
    // before the button stores the geometry.
    QTRY_COMPARE(window_->pos(), QPoint(40, 60));
    QTRY_COMPARE(window_->size(), QSize(1000, 780));
    QString title, text;
    answerNextMessageBox(title, text);
    form().pBtn_FixedSoftPosition->click();
    QCOMPARE(title, QString("Message:"));
    QCOMPARE(text, QString("软件窗口大小和位置数据已保存!"));
    QCOMPARE(setting("SoftWidth"), QString("1000"));
    QCOMPARE(setting("SoftHeight"), QString("780"));
    QCOMPARE(setting("SoftPositionX"), QString("40"));
    QCOMPARE(setting("SoftPositionY"), QString("60"));
}

void IntegrationOptions::recorderPauseThresholdIsKept() {
    QSpinBox* threshold = window_->helpers()->pauseThreshold();
    QCOMPARE(threshold->value(), 500); // nothing stored yet
    threshold->setValue(1200);
    // setValue does not emit editingFinished, which normally comes with Return or the loss of
    // focus, so the test emits it to have the value stored.
    emit threshold->editingFinished();
    QCOMPARE(setting("RecordPauseMs"), QString("1200"));
    // The old window is gone before the new one starts, so 1200 can only have come through the
    // settings file.
    window_.reset();
    window_ = std::make_unique<MainWindow>(desktop_);
    QCOMPARE(window_->helpers()->pauseThreshold()->value(), 1200);
}

void IntegrationOptions::textsSayWhatIsWritten() {
    // Both options write per-user entries, on Linux and on Windows alike: no text sends the user to an
    // administrator, and each tooltip says what is written on each system.
    QStringList texts{form().groupBox_5->title(), form().groupBox_5->toolTip()};
    for (const QCheckBox* box : {form().cBox_AutoRun, form().cBox_RbFileRun})
        texts << box->text() << box->toolTip();
    for (const QString& text : texts)
        QVERIFY2(!text.contains(QStringLiteral("需以管理员")) && !text.contains(QStringLiteral("需管理员")),
                 qPrintable(text));
    const QString autostart = form().cBox_AutoRun->toolTip();
    QVERIFY2(
        autostart.contains(QStringLiteral("~/.config/autostart/rendavoxil.desktop")) &&
            autostart.contains(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run")),
        qPrintable(autostart));
    const QString association = form().cBox_RbFileRun->toolTip();
    QVERIFY2(association.contains(QStringLiteral("rendavoxil-open-rvx.desktop")) &&
                 association.contains(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes")),
             qPrintable(association));
}

QTEST_MAIN(IntegrationOptions)
#include "tst_integrationoptions.moc"
