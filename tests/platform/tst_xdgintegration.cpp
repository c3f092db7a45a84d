// The desktop-integration files: the autostart entry and the ".rvx" association written and removed under a
// temporary XDG_CONFIG_HOME and XDG_DATA_HOME, and the edit of mimeapps.list that keeps everything else.
#include "platform/platform.h"
#include "platform/x11/xdgintegration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A file that cannot be opened reads as a null string, which Qt compares equal to an empty one, so
// a row that expects QString() accepts a missing file.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QVERIFY here returns from the helper only: a failed open is recorded as a test failure, but the
// calling test runs on. The folder must exist already, because QFile makes none; the text is
// flushed when the local file object closes.
void writeAll(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

// Qt Test runs init() before each test function and before each data row, so a row starts with an
// empty home. A slot ending in _data supplies the rows for the slot of the same name.
class XdgIntegration : public QObject {
    Q_OBJECT
private slots:
    void init();
    void autostartEntry();
    void association();
    void defaultApplicationEdit_data();
    void defaultApplicationEdit();
    void removedAssociationEdit_data();
    void removedAssociationEdit();
    void execQuoting_data();
    void execQuoting();
    void desktopStartsTheProgramAtItsPath_data();
    void desktopStartsTheProgramAtItsPath();
    void pathsNoEntryCanHoldAreRefused();
    void openingWithTheDesktop_data();
    void openingWithTheDesktop();

private:
    // Owns the temporary tree. Assigning a new one in init() deletes the previous one and its
    // files.
    std::unique_ptr<QTemporaryDir> home_;
    // Paths only: init() does not create these folders, so whoever writes below them has to.
    QString config_, data_;
    // Made once with the test object, before init() has set the variables, and kept while the
    // folders change from row to row. The tests therefore rely on the XDG variables being looked
    // up at each call, not when the platform is created.
    std::unique_ptr<platform::Platform> desktop_ = platform::createPlatform();
};

void XdgIntegration::init() {
    home_ = std::make_unique<QTemporaryDir>();
    config_ = home_->path() + "/config";
    data_ = home_->path() + "/data";
    // Set for the whole process, so programs started from a test, such as gio, inherit the same
    // folders.
    qputenv("XDG_CONFIG_HOME", config_.toUtf8());
    qputenv("XDG_DATA_HOME", data_.toUtf8());
}

// Switches the entry on, then off twice: removing an entry that does not exist must still give Ok.
// No folder is made beforehand, so setAutostart() has to create autostart itself.
void XdgIntegration::autostartEntry() {
    const QString entry = config_ + "/autostart/rendavoxil.desktop";
    QCOMPARE(desktop_->integration().setAutostart(true, "/opt/Rvx Tools/rendavoxil").status(), platform::Status::Ok);
    const QString text = readAll(entry);
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    // The path has a blank, so it must be in quotes to stay one word; -autorun stands outside them
    // to be an argument of its own. The line feeds at both ends make the search match a complete
    // line.
    QVERIFY2(text.contains("\nExec=\"/opt/Rvx Tools/rendavoxil\" -autorun\n"), qPrintable(text));
    QVERIFY(text.contains("\nType=Application\n"));
    QCOMPARE(desktop_->integration().setAutostart(false, "/opt/Rvx Tools/rendavoxil").status(), platform::Status::Ok);
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(desktop_->integration().setAutostart(false, "/opt/Rvx Tools/rendavoxil").status(),
             platform::Status::Ok); // already gone
}

// Goes through on, off and on again with one mimeapps.list, comparing the whole file after each
// step, so that a lost foreign line or a stray blank line fails the test.
void XdgIntegration::association() {
    const QString mimeApps = config_ + "/mimeapps.list";
    const QString entry = data_ + "/applications/rendavoxil-open-rvx.desktop";
    const QString package = data_ + "/mime/packages/rendavoxil.xml";
    QDir().mkpath(config_);
    // Stands for a choice the user made before; this line has to survive all three steps.
    writeAll(mimeApps, "[Default Applications]\ntext/plain=editor.desktop\n");

    QCOMPARE(desktop_->integration().setFileAssociation(true, "/opt/rvx/rendavoxil").status(), platform::Status::Ok);
    // The field code is outside the quotes, since the launcher replaces it with the opened file as
    // a separate argument.
    QVERIFY(readAll(entry).contains("\nExec=\"/opt/rvx/rendavoxil\" %f\n"));
    QVERIFY(readAll(entry).contains("\nMimeType=text/x-rvx;\n"));
    // The type as an installation describes it: a kind of plain text named by *.rvx.
    QCOMPARE(readAll(package), readAll(RENDAVOXIL_SOURCE_DIR "/resources/linux/rendavoxil-mime.xml"));
    QCOMPARE(readAll(mimeApps),
             QString("[Default Applications]\ntext/plain=editor.desktop\ntext/x-rvx=rendavoxil-open-rvx.desktop\n"));
    // globs2 is generated by update-mime-database from the packages folder, so it can be checked
    // only where that tool is installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) // the type is known to the desktop
        QVERIFY(readAll(data_ + "/mime/globs2").contains("text/x-rvx:*.rvx"));

    // Switched off: the type stays, the program's entry and default go, and an installation's menu entry no
    // longer claims the type, so plain text's editor takes over.
    QCOMPARE(desktop_->integration().setFileAssociation(false, "/opt/rvx/rendavoxil").status(), platform::Status::Ok);
    QVERIFY(!QFile::exists(entry));
    QVERIFY(QFile::exists(package));
    // Two different entries are involved: the default that goes is rendavoxil-open-rvx.desktop,
    // while the one listed as removed is rendavoxil.desktop. The new group is set off by one blank
    // line.
    QCOMPARE(readAll(mimeApps), QString("[Default Applications]\ntext/plain=editor.desktop\n\n"
                                        "[Removed Associations]\ntext/x-rvx=rendavoxil.desktop;\n"));

    // On again: the installation's entry may claim the type again, the program's entry is the default.
    QCOMPARE(desktop_->integration().setFileAssociation(true, "/opt/rvx/rendavoxil").status(), platform::Status::Ok);
    // Only the key is taken out of the removed group; its header and the blank line before it
    // stay, though the group is now empty.
    QCOMPARE(readAll(mimeApps),
             QString("[Default Applications]\ntext/plain=editor.desktop\ntext/x-rvx=rendavoxil-open-rvx.desktop\n\n"
                     "[Removed Associations]\n"));
}

// A null "before" means that no file exists, and a null "application" asks for the default to be
// removed.
void XdgIntegration::defaultApplicationEdit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("after");
    QTest::newRow("no file") << QString() << "r.desktop"
                             << "[Default Applications]\ntext/x-rvx=r.desktop\n";
    // The same key in another group is not the default, so it is left alone and the missing group
    // is appended after a blank line.
    QTest::newRow("other groups kept")
        << "[Added Associations]\ntext/x-rvx=a.desktop;\n"
        << "r.desktop"
        << "[Added Associations]\ntext/x-rvx=a.desktop;\n\n[Default Applications]\ntext/x-rvx=r.desktop\n";
    // The new value takes the old line's place, between a/b and c/d, so the order of the user's
    // lines does not change.
    QTest::newRow("replaced in place")
        << "[Default Applications]\na/b=x.desktop\ntext/x-rvx=old.desktop\nc/d=y.desktop\n"
        << "r.desktop"
        << "[Default Applications]\na/b=x.desktop\ntext/x-rvx=r.desktop\nc/d=y.desktop\n";
    // The key goes in before the blank line that ends the group. Added at the end of the file, it
    // would fall under Removed Associations and mean the opposite.
    QTest::newRow("added at the end of a middle group")
        << "[Default Applications]\na/b=x.desktop\n\n[Removed Associations]\nc/d=y.desktop\n"
        << "r.desktop"
        << "[Default Applications]\na/b=x.desktop\ntext/x-rvx=r.desktop\n\n[Removed Associations]\nc/d=y.desktop\n";
    // The type text/x-rvx is a prefix of text/x-rvx2, so the key has to be compared whole, up to
    // the equals sign.
    QTest::newRow("similar keys untouched") << "[Default Applications]\ntext/x-rvx2=z.desktop\n"
                                            << "r.desktop"
                                            << "[Default Applications]\ntext/x-rvx2=z.desktop\ntext/x-rvx=r.desktop\n";
    // Both lines for the type must go; if just the first went, c.desktop would become the default.
    QTest::newRow("removed, duplicates too")
        << "[Default Applications]\ntext/x-rvx=a.desktop\nx/y=b.desktop\ntext/x-rvx=c.desktop\n"
        << QString() << "[Default Applications]\nx/y=b.desktop\n";
    // Removal leaves the group's header in place and does not reach the same key in Added
    // Associations.
    QTest::newRow("only in the default group")
        << "[Added Associations]\ntext/x-rvx=a.desktop;\n\n[Default Applications]\ntext/x-rvx=b.desktop\n"
        << QString() << "[Added Associations]\ntext/x-rvx=a.desktop;\n\n[Default Applications]\n";
}

void XdgIntegration::defaultApplicationEdit() {
    QFETCH(QString, before);
    QFETCH(QString, application);
    const QString path = home_->path() + "/mimeapps.list";
    // Tests for null, not for empty, so the row without a file really starts without one.
    if (!before.isNull()) writeAll(path, before);
    // A null QString becomes an empty std::string here, and that empty application is the request
    // to remove the default.
    QVERIFY(platform::x11::setDefaultApplication(path.toStdString(), "text/x-rvx", application.toStdString()));
    QTEST(readAll(path), "after");
}

// The application is r.desktop in each row: "removed" true puts it on the type's list, false takes
// it off.
void XdgIntegration::removedAssociationEdit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("after");
    QTest::newRow("nothing to take out, no file written") << QString() << false << QString();
    // The list ends in a semicolon, so b.desktop; grows to b.desktop;r.desktop; and the default
    // for the same type stays as it is.
    QTest::newRow("added after the others")
        << "[Default Applications]\ntext/x-rvx=a.desktop\n\n[Removed Associations]\ntext/x-rvx=b.desktop;\n"
        << true
        << "[Default Applications]\ntext/x-rvx=a.desktop\n\n[Removed Associations]\ntext/x-rvx=b.desktop;r.desktop;\n";
    // An application already listed moves to the end instead of appearing twice, and the list gets
    // the closing semicolon it lacked: r.desktop;b.desktop becomes b.desktop;r.desktop; in the
    // file.
    QTest::newRow("listed once") << "[Removed Associations]\ntext/x-rvx=r.desktop;b.desktop\n"
                                 << true << "[Removed Associations]\ntext/x-rvx=b.desktop;r.desktop;\n";
    QTest::newRow("taken out, the others stay") << "[Removed Associations]\ntext/x-rvx=b.desktop;r.desktop;c.desktop;\n"
                                                << false << "[Removed Associations]\ntext/x-rvx=b.desktop;c.desktop;\n";
    // An emptied list takes its whole line along, while r.desktop stays listed for the other type
    // x/y.
    QTest::newRow("the last one out takes the key") << "[Removed Associations]\ntext/x-rvx=r.desktop;\nx/y=r.desktop;\n"
                                                    << false << "[Removed Associations]\nx/y=r.desktop;\n";
}

void XdgIntegration::removedAssociationEdit() {
    QFETCH(QString, before);
    QFETCH(bool, removed);
    const QString path = home_->path() + "/mimeapps.list";
    if (!before.isNull()) writeAll(path, before);
    QVERIFY(platform::x11::setRemovedAssociation(path.toStdString(), "text/x-rvx", "r.desktop", removed));
    QTEST(readAll(path), "after");
}

// Two layers of escaping meet in an Exec line: quoting puts a backslash before a dollar sign, a
// double quote or a backslash, and the string format of the file then doubles each backslash. The
// C++ literals add a third layer, so they show twice as many backslashes as the file holds.
void XdgIntegration::execQuoting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("blank") << "/a b/rvx"
                           << "\"/a b/rvx\"";
    QTest::newRow("dollar and quote") << "/a$b\"c"
                                      << "\"/a\\\\$b\\\\\"c\"";
    // One backslash in the path becomes two by quoting and four by the string format; the literal
    // needs eight to spell them.
    QTest::newRow("backslash") << "/a\\b"
                               << "\"/a\\\\\\\\b\"";
    // A single percent sign would start a field code such as %f, so it is written double.
    QTest::newRow("percent is not a field code") << "/50%/rvx"
                                                 << "\"/50%%/rvx\"";
}

void XdgIntegration::execQuoting() {
    QFETCH(QString, path);
    QTEST(QString::fromStdString(platform::x11::desktopExecQuoted(path.toStdString())), "quoted");
}

void XdgIntegration::desktopStartsTheProgramAtItsPath_data() {
    QTest::addColumn<QString>("folder"); // of the program, in the temporary folder
    // Written raw, the line feed would end the real Exec value and the file would go on with a
    // line beginning Exec=touch forged #, which a launcher could take for the command.
    QTest::newRow("line feed before a forged Exec line") << "x\nExec=touch forged #";
    QTest::newRow("carriage return before a forged Exec line") << "x\rExec=touch forged #";
    QTest::newRow("tab") << "a\tb";
}

// What the desktop's own launcher (GLib's, through gio) starts from the two entries: the program at its path with
// its arguments, and nothing else.
void XdgIntegration::desktopStartsTheProgramAtItsPath() {
    QFETCH(QString, folder);
    QDir(home_->path()).mkpath(folder);
    const QString program = home_->filePath(folder + "/rendavoxil");
    const QString started = home_->filePath("started");
    writeAll(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + started + "'\n");
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QCOMPARE(desktop_->integration().setAutostart(true, QFile::encodeName(program).toStdString()).status(),
             platform::Status::Ok);
    QCOMPARE(desktop_->integration().setFileAssociation(true, QFile::encodeName(program).toStdString()).status(),
             platform::Status::Ok);
    const QString script = home_->filePath("a.rvx");
    const struct {
        QString entry;
        QStringList given; // to gio launch after the entry
        QStringList expected;
    } launches[] = {{config_ + "/autostart/rendavoxil.desktop", {}, {"-autorun"}},
                    {data_ + "/applications/rendavoxil-open-rvx.desktop", {script}, {script}}};
    for (const auto& launch : launches) {
        // Without this the second launch could be judged by the record of the first.
        QFile::remove(started);
        QProcess gio;
        gio.setWorkingDirectory(home_->path()); // where a forged "touch forged" would leave its file
        gio.start("gio", QStringList{"launch", launch.entry} + launch.given);
        // Waits for gio only. The program it launches may still be starting, which is why the next
        // line polls for a trace of either outcome.
        QVERIFY(gio.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started) || QFile::exists(home_->filePath("forged")), 10000);
        // The shell creates the file before printf fills it, so its existence alone does not mean
        // that the record is complete.
        QTest::qWait(100); // the whole record
        QVERIFY2(!QFile::exists(home_->filePath("forged")), "the desktop ran a forged command");
        // Comparing the full text rules out extra arguments too. For the autostart entry it is the
        // program's path and -autorun; a line feed inside the path is recorded as it is and
        // matches likewise.
        QCOMPARE(readAll(started), (QStringList{program} + launch.expected).join('\n') + '\n');
    }
}

// A control character that the format has no escape for cannot be written: the options are refused, and no
// entry is written.
void XdgIntegration::pathsNoEntryCanHoldAreRefused() {
    // Bytes 0x01, 0x7f and 0x1b, unlike the line feed, carriage return and tab of the test above,
    // which can be written escaped.
    for (const char* path : {"/opt/rvx\x01/rendavoxil", "/opt/rvx\x7f/rendavoxil", "/opt/\x1b[31m/rendavoxil"}) {
        // The reason is a message in Chinese; the words looked for mean "control character".
        QVERIFY(QString::fromStdString(desktop_->integration().setAutostart(true, path).reason()).contains("控制字符"));
        QCOMPARE(desktop_->integration().setAutostart(true, path).status(), platform::Status::NotAvailable);
        QCOMPARE(desktop_->integration().setFileAssociation(true, path).status(), platform::Status::NotAvailable);
    }
    // Checked after all the paths, so none of the refused calls may have left an entry, not even a
    // partial one.
    QVERIFY(!QFile::exists(config_ + "/autostart/rendavoxil.desktop"));
    QVERIFY(!QFile::exists(data_ + "/applications/rendavoxil-open-rvx.desktop"));
    // Switching off needs no path.
    QCOMPARE(desktop_->integration().setAutostart(false, "/opt/rvx\x01/rendavoxil").status(), platform::Status::Ok);
}

void XdgIntegration::openingWithTheDesktop_data() {
    QTest::addColumn<QString>("opener"); // the stand-in xdg-open's script, empty for none at all
    QTest::addColumn<int>("status");     // a platform::Status
    // The script writes its argument to a file named after itself, bin/xdg-open.args, which the
    // test reads back.
    QTest::newRow("opened") << "echo \"$1\" > \"$0.args\"; exit 0" << int(platform::Status::Ok);
    QTest::newRow("no application for it") << "exit 3" << int(platform::Status::Failed);
    // The opener becomes the application and is still running when the answer is due; that has to
    // count as opened, not as a failure. The full path to sleep is needed because PATH holds only
    // the test's folder.
    QTest::newRow("runs the application itself") << "exec /bin/sleep 3" << int(platform::Status::Ok);
    QTest::newRow("no opener installed") << "" << int(platform::Status::NotAvailable);
}

void XdgIntegration::openingWithTheDesktop() {
    QFETCH(QString, opener);
    QFETCH(int, status);
    const QString bin = home_->filePath("bin");
    QDir().mkpath(bin);
    if (!opener.isEmpty()) {
        writeAll(bin + "/xdg-open", "#!/bin/sh\n" + opener + "\n");
        QFile::setPermissions(bin + "/xdg-open",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Saved and put back around the single call, before any comparison: a failing QCOMPARE returns
    // at once and would leave the later rows with the reduced PATH.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8()); // nothing else: a system opener must not answer instead
    const platform::Result answer = desktop_->opener().openExternally("file:///tmp/a%20b");
    qputenv("PATH", path);
    QCOMPARE(int(answer.status()), status);
    // Only this row's script records its argument. The %20 must arrive undecoded; the line feed
    // comes from echo.
    if (QTest::currentDataTag() == QByteArray("opened"))
        QCOMPARE(readAll(bin + "/xdg-open.args"), QString("file:///tmp/a%20b\n"));
}

QTEST_GUILESS_MAIN(XdgIntegration)
#include "tst_xdgintegration.moc"
