// Replacing a file's content whole: on a full disk the old file stays as it was and the caller learns it; the
// name keeps its other hard links, its owner and its group; a writable file in a folder the user may not write in
// is rewritten in place; nothing but a writable regular file is written.
#include "runtime/filereplacement.h"
#include "support/scriptharness.h"
#include "support/smalldisk.h"
#include "support/trickledevice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first letter can be chosen so that new content differs from old: 'A' gives capitals, the
// default small letters.
QByteArray pattern(int size, char first = 'a') {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(first + i % 26);
    return bytes;
}

// Sets up a file and reads it back, so that a QVERIFY around it stops a test whose starting state
// is wrong.
bool write(const QString& path, const QByteArray& bytes) {
    WriteFile(QFileInfo(path).path(), QFileInfo(path).fileName(), bytes);
    return ReadFile(path) == bytes;
}

struct stat statOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Hidden and system entries are listed too, since a leftover temporary file may have a name
// starting with a dot. Sorting makes two listings comparable.
QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Bytes and InPlace make the same call; what sets them apart is the second hard link that the test
// gives the target first.
enum class Write { Bytes, Copy, InPlace, Append };

} // namespace
// Needed for the enum to be a test data column, and placed outside the unnamed namespace because
// it specializes a Qt template.
Q_DECLARE_METATYPE(Write)

class FileReplacement : public QObject {
    Q_OBJECT
private slots:
    void replacesAndCreates();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void inPlaceOnAFullDiskNeedsNoRoom();
    void keepsHardLinksOwnerAndMode();
    void rewritesInPlaceInAFolderThatCannotBeWritten();
    void writesOnlyWritableFiles();
};

void FileReplacement::replacesAndCreates() {
    QTemporaryDir dir;
    const QString made = dir.filePath("made.txt");
    QVERIFY(ReplaceFileContent(made, QByteArray("new")));
    QCOMPARE(ReadFile(made), QByteArray("new"));
    // Empty content is a valid replacement: the file stays and has no bytes.
    QVERIFY(ReplaceFileContent(made, QByteArray()));
    QCOMPARE(ReadFile(made), QByteArray());

    // A copy larger than one chunk, and one that a stop request abandons.
    const QString source = dir.filePath("source.bin");
    QVERIFY(write(source, pattern(3 << 20)));
    QFile in(source);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(ReplaceFileContent(made, in));
    QCOMPARE(ReadFile(made), pattern(3 << 20));
    QVERIFY(write(made, "old"));
    // The copy before read the source to its end; without going back, there would be nothing left
    // to copy.
    in.seek(0);
    // The callback asks for a stop the first time it is called. The call must then report false
    // and leave the old content.
    QVERIFY(!ReplaceFileContent(made, in, [] { return true; }));
    QCOMPARE(ReadFile(made), QByteArray("old"));

    // The first append creates the file, the second adds to it.
    QVERIFY(AppendFileContent(dir.filePath("log.txt"), "a,1\r\n"));
    QVERIFY(AppendFileContent(dir.filePath("log.txt"), "b,2\r\n"));
    QCOMPARE(ReadFile(dir.filePath("log.txt")), QByteArray("a,1\r\nb,2\r\n"));
    // No temporary file may remain, neither from the successful replacements nor from the
    // abandoned one.
    QCOMPARE(entries(dir.path()), (QStringList{"log.txt", "made.txt", "source.bin"}));
}

void FileReplacement::fullDiskLeavesTheOldFile_data() {
    QTest::addColumn<Write>("how");
    QTest::newRow("bytes through a file beside it") << Write::Bytes;
    QTest::newRow("a copy through a file beside it") << Write::Copy;
    QTest::newRow("in place, over a hard-linked file") << Write::InPlace;
    QTest::newRow("appended") << Write::Append;
}

void FileReplacement::fullDiskLeavesTheOldFile() {
    QFETCH(Write, how);
    SmallDisk disk(256);
    REQUIRE_SMALL_DISK(disk);
    const QString target = disk.path("table.csv");
    const QByteArray old = pattern(100);
    QVERIFY(write(target, old));
    // With a second name the target cannot be swapped for a new file without splitting the two, so
    // this row takes the in-place way.
    if (how == Write::InPlace) QCOMPARE(::link(QFile::encodeName(target), QFile::encodeName(disk.path("link.csv"))), 0);
    // The source lies outside the small disk, so that only the writing side runs out of room.
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath("source.bin");
    QVERIFY(write(source, pattern(20000, 'A')));
    // Listed before the disk is filled, which is why .filler is added to the expected names
    // further down.
    const QStringList before = entries(disk.path());
    QVERIFY(disk.fill());

    bool written = true;
    if (how == Write::Copy) {
        QFile in(source);
        QVERIFY(in.open(QIODevice::ReadOnly));
        written = ReplaceFileContent(target, in);
    } else if (how == Write::Append) {
        written = AppendFileContent(target, pattern(20000, 'A'));
    } else {
        written = ReplaceFileContent(target, pattern(20000, 'A'));
    }
    QVERIFY(!written);
    QCOMPARE(ReadFile(target), old);
    QStringList expected = before + QStringList{".filler"}; // no temporary file left behind
    expected.sort();
    QCOMPARE(entries(disk.path()), expected);
    if (how == Write::InPlace) QCOMPARE(ReadFile(disk.path("link.csv")), old);

    // A new file that cannot be written is not left behind either.
    QVERIFY(!AppendFileContent(disk.path("new.csv"), pattern(20000)));
    QVERIFY(!ReplaceFileContent(disk.path("new.csv"), pattern(20000)));
    QVERIFY(!QFile::exists(disk.path("new.csv")));
}

void FileReplacement::inPlaceOnAFullDiskNeedsNoRoom() {
    // Shorter content only overwrites room the file has; a source of unknown length is read whole first.
    SmallDisk disk(256);
    REQUIRE_SMALL_DISK(disk);
    const QString target = disk.path("a.txt");
    // The 9000 bytes already there are the only room: the 5000 new ones fit into them, while a
    // second file beside it would find no space.
    QVERIFY(write(target, pattern(9000)));
    QCOMPARE(::link(QFile::encodeName(target), QFile::encodeName(disk.path("b.txt"))), 0);
    QVERIFY(disk.fill());
    TrickleDevice source(pattern(5000, 'A'));
    QVERIFY(ReplaceFileContent(target, source));
    // Read through the other name, which shows that the shared file itself was rewritten and also
    // cut to its new length.
    QCOMPARE(ReadFile(disk.path("b.txt")), pattern(5000, 'A'));
}

void FileReplacement::keepsHardLinksOwnerAndMode() {
    QTemporaryDir dir;
    const QString target = dir.filePath("a.txt");
    QVERIFY(write(target, "old"));
    // Mode 0640, which differs from the usual default for a new file, so the check further down
    // notices a mode that was not carried over.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString link = dir.filePath("b.txt");
    QCOMPARE(::link(QFile::encodeName(target), QFile::encodeName(link)), 0);
    // The inode number identifies the file behind the name; if it is unchanged, the file was
    // rewritten and not swapped.
    const ino_t inode = statOf(target).st_ino;

    QVERIFY(ReplaceFileContent(target, QByteArray("new, longer content")));
    QCOMPARE(ReadFile(link), QByteArray("new, longer content"));
    QCOMPARE(statOf(target).st_ino, inode);
    // Longer content came first, then shorter: without cutting the file, the tail of the longer
    // text would remain after "short".
    QVERIFY(ReplaceFileContent(target, QByteArray("short")));
    QCOMPARE(ReadFile(link), QByteArray("short"));

    // A file of one name keeps its mode when replaced through a file beside it.
    QVERIFY(QFile::remove(link));
    QVERIFY(ReplaceFileContent(target, QByteArray("replaced")));
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    QCOMPARE(statOf(target).st_mode & 0777, mode_t(0640));
    QCOMPARE(ReadFile(target), QByteArray("replaced"));

    if (!RunningAsRoot()) QSKIP("only root can give a file to another user");
    QCOMPARE(::chown(QFile::encodeName(target).constData(), kNobodyId, kNobodyId), 0);
    // A file that root creates belongs to root, so the owner and group have to be preserved on
    // purpose.
    QVERIFY(ReplaceFileContent(target, QByteArray("root wrote this")));
    QCOMPARE(ReadFile(target), QByteArray("root wrote this"));
    QCOMPARE(unsigned(statOf(target).st_uid), kNobodyId);
    QCOMPARE(unsigned(statOf(target).st_gid), kNobodyId);
}

void FileReplacement::rewritesInPlaceInAFolderThatCannotBeWritten() {
    if (!RunningAsRoot()) QSKIP("acting as another user needs root");
    QTemporaryDir dir;
    // QTemporaryDir makes its folder accessible to its owner alone, so another user could not even
    // reach the files in it.
    QVERIFY(LetOthersIn(dir.path()));
    const QString writable = dir.filePath("shared.csv");
    const QString readOnly = dir.filePath("root.csv");
    QVERIFY(write(writable, "a,1\r\nb,2\r\n"));
    QVERIFY(write(readOnly, "kept"));
    // Others may now write to this file but not to the folder, so neither a file beside it nor a
    // rename is possible.
    QVERIFY(QFile::setPermissions(writable, QFile::permissions(writable) | QFileDevice::WriteOther));
    const QStringList before = entries(dir.path());

    // Declared after dir and so destroyed before it, which ends this object's life before the
    // folder is removed.
    ActingAsNobody nobody;
    QVERIFY(nobody.acting());
    QVERIFY(ReplaceFileContent(writable, QByteArray("b,2\r\n")));
    QCOMPARE(ReadFile(writable), QByteArray("b,2\r\n"));
    QVERIFY(AppendFileContent(writable, "c,3\r\n"));
    QCOMPARE(ReadFile(writable), QByteArray("b,2\r\nc,3\r\n"));
    // Two refusals with different causes: root.csv gives others no right to write, and new.csv
    // would need a new name in the folder.
    QVERIFY(!ReplaceFileContent(readOnly, QByteArray("changed")));
    QVERIFY(!ReplaceFileContent(dir.filePath("new.csv"), QByteArray("new")));
    QCOMPARE(ReadFile(readOnly), QByteArray("kept"));
    QCOMPARE(entries(dir.path()), before);
}

void FileReplacement::writesOnlyWritableFiles() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    // Opening a pipe for writing normally blocks until a reader appears, so a call that opened it
    // would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ReplaceFileContent(fifo, QByteArray("x"))); // returns at once: a pipe is never opened
    QVERIFY(!AppendFileContent(fifo, "x"));
    // A folder and an empty path have to be refused as well, with false as the only sign to the
    // caller.
    QVERIFY(!ReplaceFileContent(dir.path(), QByteArray("x")));
    QVERIFY(!ReplaceFileContent(QString(), QByteArray("x")));
    // Read-only for its owner: not written, not even by root.
    const QString readOnly = dir.filePath("ro.txt");
    QVERIFY(write(readOnly, "old"));
    // The system lets root write despite these bits, so the refusal has to come from looking at
    // the mode and not from a failed open.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
    QVERIFY(!ReplaceFileContent(readOnly, QByteArray("new")));
    QVERIFY(!AppendFileContent(readOnly, "new"));
    QCOMPARE(ReadFile(readOnly), QByteArray("old"));
}

QTEST_GUILESS_MAIN(FileReplacement)
#include "tst_filereplacement.moc"
