// The settings file: looking up a value in its text, and replacing or appending a line on disk.
#include "shell/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// Exercises readSetting on text in memory and writeSetting on real files in a temporary folder.
// The table-driven tests pair each _data method with the test of the same name, and write() and
// contents() carry exact bytes to and from disk. Together the rows fix how keys match, which line
// ends count, and that a write leaves the other lines untouched. Later tests cover file creation,
// permission bits, a file over 1 MiB and a path that cannot be written.
class SettingsFileTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    // Reuses one file name, so truncation matters: nothing of the previous row may remain. The
    // QFile destructor closes the file on return, so the bytes are on disk before the caller opens
    // the path again.
    QString write(const QByteArray& bytes) {
        const QString path = dir_.filePath(QStringLiteral("Rendavoxil.rvs"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // Opened without QIODevice::Text, so CR LF reaches the comparison unconverted.
    static QByteArray contents(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void readsValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Blanks before the key do not hide it, and blanks and tabs around the value are dropped:
        // "=  y \t" yields "y".
        QTest::newRow("blanks and tab around") << "   Ctrl_1=  y \t\r\nx=1\r\n"
                                               << "Ctrl_1"
                                               << "y";
        // The key may match inside a longer name: "xautoRun=a" contains "autoRun=", so "a" wins
        // over the later exact line.
        QTest::newRow("first occurrence anywhere") << "xautoRun=a\r\nautoRun=b\r\n"
                                                   << "autoRun"
                                                   << "a";
        QTest::newRow("case-sensitive key") << "AutoRun=y\r\n"
                                            << "autoRun"
                                            << "";
        // The equals sign must follow the key directly, so "autoRun =y" does not answer for
        // "autoRun".
        QTest::newRow("blank before =") << "autoRun =y\r\n"
                                        << "autoRun"
                                        << "";
        // A value counts only when a line end follows it; "b=2" at the end of the text reads as
        // empty, the same result as for a missing key.
        QTest::newRow("last line without CR LF") << "a=1\r\nb=2"
                                                 << "b"
                                                 << "";
        QTest::newRow("LF line ends") << "a=1\nb=2\n"
                                      << "b"
                                      << "2";
        // A lone CR ends a line as well: the value of "a" stops before "b=2".
        QTest::newRow("CR line ends") << "a=1\rb=2 \r"
                                      << "a"
                                      << "1";
        QTest::newRow("missing key") << "a=1\r\n"
                                     << "b"
                                     << "";
        QTest::newRow("key with blanks") << "my key=v\r\n"
                                         << "my key"
                                         << "v";
        // The explicit length of 13 covers the whole literal, control bytes included; they must
        // not disturb the line after them.
        QTest::newRow("binary bytes around") << QString::fromLatin1("\x01\x02zz=\x7f\r\nk=v\r\n", 13) << "k"
                                             << "v";
        QTest::newRow("local-code-page value")
            << QStringLiteral("OEMVersion=我的工具\r\n") << "OEMVersion" << QStringLiteral("我的工具");
    }
    void readsValues() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(readSetting(text, key), value);
    }

    void writesLines_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replace in place") << QByteArray("SoftWidth=960\r\nautoRun=n\r\nCtrl_1=y\r\n") << "autoRun"
                                          << "y" << QByteArray("SoftWidth=960\r\nautoRun=y\r\nCtrl_1=y\r\n");
        // The unfinished last line is given its CR LF first; otherwise the result would run
        // together as "a=1b=2".
        QTest::newRow("append after a line without CR LF") << QByteArray("a=1") << "b"
                                                           << "2" << QByteArray("a=1\r\nb=2\r\n");
        QTest::newRow("empty file") << QByteArray() << "b"
                                    << "2" << QByteArray("b=2\r\n");
        // Matches the reader's rule: the line with the blank is left alone and a new one is
        // appended.
        QTest::newRow("blank before = is another key") << QByteArray("autoRun =n\r\n") << "autoRun"
                                                       << "y" << QByteArray("autoRun =n\r\nautoRun=y\r\n");
        // Unlike the reader, the writer does recognise a last line without a line end, and
        // replaces it instead of adding a second one.
        QTest::newRow("replace a last line without CR LF") << QByteArray("x=1\r\nautoRun=n") << "autoRun"
                                                           << "y" << QByteArray("x=1\r\nautoRun=y\r\n");
        // Only the rewritten line gets CR LF; its neighbours keep their own LF, so a file may end
        // up with mixed line ends.
        QTest::newRow("LF file keeps every line") << QByteArray("a=1\nautoRun=n\nCtrl_1=y\n") << "autoRun"
                                                  << "y" << QByteArray("a=1\nautoRun=y\r\nCtrl_1=y\n");
        QTest::newRow("CR file keeps every line") << QByteArray("autoRun=n\rb=2\r") << "autoRun"
                                                  << "y" << QByteArray("autoRun=y\r\nb=2\r");
        QTest::newRow("append to an LF file") << QByteArray("a=1\n") << "b"
                                              << "2" << QByteArray("a=1\nb=2\r\n");
        // The LF in the value is written as a blank, so one setting still takes up one line.
        QTest::newRow("line break in a value stays in its line")
            << QByteArray("x=1\r\n") << "OEMVersion"
            << "a\nautoRun=y" << QByteArray("x=1\r\nOEMVersion=a autoRun=y\r\n");
    }
    // A return of 0 means success. The whole file is compared, so a change to any other line fails
    // the row too.
    void writesLines() {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = write(before);
        QCOMPARE(writeSetting(path, key, value), 0);
        QCOMPARE(contents(path), after);
    }

    void missingFileIsCreated() {
        const QString path = dir_.filePath(QStringLiteral("fresh.rvs"));
        // Makes sure the write starts without a file, so it has to create one.
        QFile::remove(path);
        QCOMPARE(writeSetting(path, QStringLiteral("autoRun"), QStringLiteral("y")), 0);
        QCOMPARE(contents(path), QByteArray("autoRun=y\r\n"));
        QCOMPARE(readSetting(ReadSettingsText(path), QStringLiteral("autoRun")), QStringLiteral("y"));
    }

    // The settings may hold the cipher key: a file the program makes is its owner's alone, whatever the umask;
    // one the user made keeps the mode the user gave it.
    void fileModes_data() {
        QTest::addColumn<int>("before"); // -1: no file yet
        QTest::addColumn<int>("after");
        QTest::newRow("new file") << -1 << 0600;
        QTest::newRow("existing, readable by all") << 0644 << 0644;
        QTest::newRow("existing, shared with the group") << 0660 << 0660;
    }
    void fileModes() {
        QFETCH(int, before);
        QFETCH(int, after);
        const QString path = dir_.filePath(QStringLiteral("modes.rvs"));
        // Clears the file left by the previous row: the first row needs it absent, and
        // QFile::rename does not overwrite an existing target.
        QFile::remove(path);
        if (before >= 0) {
            write("autoRun=n\r\n");
            QFile::rename(dir_.filePath(QStringLiteral("Rendavoxil.rvs")), path);
            // chmod sets the exact bits, which creating the file would not, as the umask filters
            // those.
            QCOMPARE(chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(before)), 0);
        }
        // Under umask 022 a file created with the usual 0666 would get 0644, so the expected 0600
        // shows that the writer asks for a narrower mode itself.
        const mode_t given = umask(022);
        const int written = writeSetting(path, QStringLiteral("cipherKey"), QStringLiteral("secret"));
        // Put back before any check, since a failing QCOMPARE returns at once and would leave the
        // changed umask to later tests.
        umask(given);
        QCOMPARE(written, 0);
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type from st_mode and keeps the permission, set-id and sticky
        // bits.
        QCOMPARE(int(info.st_mode & 07777), after);
    }

    void largeFileKeepsEverything() {
        QByteArray big;
        for (int i = 0; big.size() < 1024 * 1024; ++i)
            big += "key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
        // The last setting lies beyond the first 1 MiB, so a read that stopped there would miss
        // it.
        const QString path = write(big + "last=1\r\n");
        QCOMPARE(readSetting(ReadSettingsText(path), QStringLiteral("last")), QStringLiteral("1"));
        QCOMPARE(writeSetting(path, QStringLiteral("key7"), QStringLiteral("x")), 0);
        const QByteArray now = contents(path);
        QVERIFY(now.endsWith("last=1\r\n"));
        // The added "last=1" line has 8 bytes with its CR LF; key7 loses its 40 characters of
        // value and gains the single "x".
        QCOMPARE(now.size(), big.size() + 8 - 40 + 1);
    }

    // Missing parent folders are not created; the write reports -1.
    void unreachableFileFails() {
        QCOMPARE(writeSetting(dir_.filePath(QStringLiteral("no/such/folder/x.rvs")), QStringLiteral("a"),
                              QStringLiteral("1")),
                 -1);
    }
};

QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
