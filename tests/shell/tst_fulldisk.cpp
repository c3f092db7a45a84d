// The window on a full disk (a small tmpfs of the test's own): an option change and a saved script leave their
// files whole, and the status line says that they were not written.
#include "shell/desktophelpers.h"
#include "shell/mainwindow.h"
#include "support/scriptharness.h"
#include "support/smalldisk.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QtTest>
#include <ui_mainwindow.h>

namespace {

// Splits the path for WriteFile, then reads the file back. True means the bytes on the disk equal
// those given, so a failed or partial write stops the setup at once.
bool write(const QString& path, const QByteArray& bytes) {
    WriteFile(QFileInfo(path).path(), QFileInfo(path).fileName(), bytes);
    return ReadFile(path) == bytes;
}

} // namespace

class FullDisk : public QObject {
    Q_OBJECT
private slots:
    void settingsAndScriptsStayWhole() {
        SmallDisk disk(4096);
        REQUIRE_SMALL_DISK(disk);
        const QByteArray settings = "autoRun=n\r\nexecuteAtOnce=n\r\nSoftWidth=960\r\n";
        QVERIFY(write(disk.path("Rendavoxil.rvs"), settings));
        QVERIFY(write(disk.path("RVXFiles/default.rvx"), "printf(1)"));
        FilesDesktop desktop;
        UseProgramDirectory(disk.path());
        auto window = std::make_unique<MainWindow>(desktop);
        // The disk is filled once both files and the window exist. Filled earlier, the setup's own
        // writes would fail and leave no whole files to compare with.
        QVERIFY(disk.fill());
        QLabel* status = window->form()->lb_ShowDisposingFile;

        // On the settings page, which has no status line, a box says it.
        window->form()->tabWidget->setCurrentIndex(1);
        QString said;
        // The answer must be ready before the click, because the box opens while the click is
        // handled. Its text is copied out before close(), as the box may be gone afterwards.
        DialogAnswers box({[&said](QWidget* dialog) {
            said = static_cast<QMessageBox*>(dialog)->text();
            dialog->close();
        }});
        window->form()->cBox_ExecuteAtOnce->click();
        QCOMPARE(box.seen, QStringList{QStringLiteral("注意：")});
        QCOMPARE(said, QStringLiteral("设置未保存：无法写入 ") + disk.path("Rendavoxil.rvs"));
        QCOMPARE(ReadFile(disk.path("Rendavoxil.rvs")), settings);
        window->form()->tabWidget->setCurrentIndex(0);
        window->form()->cBox_AutoRun->click();
        QCOMPARE(ReadFile(disk.path("Rendavoxil.rvs")), settings);
        QVERIFY2(status->text().contains(QStringLiteral("设置未保存")), qPrintable(status->text()));

        // Saving the script replaces the message left by the check box. Without this step the
        // check after the threshold change could pass on the old text.
        window->library().SaveRbFile();
        QVERIFY(!status->text().contains(QStringLiteral("设置未保存")));
        QSpinBox* threshold = window->helpers()->pauseThreshold();
        threshold->setValue(1200);
        // setValue() does not emit editingFinished, which a user causes by pressing Enter or
        // leaving the box, so the test emits it.
        emit threshold->editingFinished();
        QCOMPARE(ReadFile(disk.path("Rendavoxil.rvs")), settings);
        QVERIFY2(status->text().contains(QStringLiteral("设置未保存")), qPrintable(status->text()));

        // The new text differs from the stored one, so reading printf(1) afterwards shows that the
        // old script was neither replaced nor cut short.
        window->editor()->setPlainText(QStringLiteral("printf(2)"));
        window->library().SaveRbFile();
        QCOMPARE(ReadFile(disk.path("RVXFiles/default.rvx")), QByteArray("printf(1)"));
        QVERIFY2(status->text().contains(QStringLiteral("保存失败")), qPrintable(status->text()));
    }
};

QTEST_MAIN(FullDisk)
#include "tst_fulldisk.moc"
