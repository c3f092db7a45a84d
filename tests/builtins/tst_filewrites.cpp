// The statements that write files, run by the program's binary: on a full disk (a small tmpfs of the test's
// own) the old file stays whole and each statement fails as its rules say; a file is rewritten in place where
// replacing it would lose its other names or its owner, or where its folder takes no new file.
#include "support/scriptharness.h"
#include "support/smalldisk.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    WriteFile(QFileInfo(path).path(), QFileInfo(path).fileName(), bytes);
    return ReadFile(path) == bytes;
}

// A picture of one black glyph on white, as getbmpchar cuts it.
QByteArray glyphPicture() {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(10, 4, 6, 12, Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// The table ends 96 bytes short of a page boundary: a longer record fits only in part.
QByteArray tableEndingShortOfAPage() {
    QByteArray table = "a,1\r\nb,2\r\n";
    return table + "z," + QByteArray(4000 - table.size() - 4, 'z') + "\r\n";
}

ConsoleResult runScript(const QString& folder, const QString& script, const QString& home,
                        const QStringList& asUser = {}) {
    const QString path = folder + QStringLiteral("/script.rvx");
    write(path, script.toUtf8());
    ProgramOptions options;
    if (!asUser.isEmpty()) {
        options.program = QStringLiteral("setpriv");
        options.arguments = asUser + QStringList{QStringLiteral("--"), QStringLiteral(RENDAVOXIL_BINARY)};
    }
    options.arguments << QStringLiteral("--console") << path;
    options.environment.insert(QStringLiteral("RENDAVOXIL_HOME"), home);
    return RunProgram(options, 30000);
}

} // namespace

class FileWrites : public QObject {
    Q_OBJECT
private slots:
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void rewritesTheFileItself_data();
    void rewritesTheFileItself();
};

void FileWrites::fullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("file");    // the file the script writes, on the full disk
    QTest::addColumn<QString>("script");  // DISK: the disk's folder, ELSEWHERE: a folder elsewhere
    QTest::addColumn<QString>("printed"); // standard output
    QTest::addColumn<QString>("error");   // on standard error, empty for none
    QTest::newRow("csvdelete") << "t.csv"
                               << R"(printf(csvdelete("DISK/t.csv",1,"a")))"
                               << "0"
                               << R"(csvdelete("DISK/t.csv",1,"a") 无法打开csv文件!)";
    QTest::newRow("csvadd") << "t.csv"
                            << QStringLiteral(R"(printf(csvadd("DISK/t.csv","c,%1")))").arg(QString(20000, 'c')) << "0"
                            << "";
    QTest::newRow("filecopy over a file") << "t.txt"
                                          << R"(filecopy("ELSEWHERE/source.txt","DISK/t.txt"); printf("went on"))"
                                          << "went on"
                                          << "";
    QTest::newRow("filewrite")
        << "t.txt"
        << QStringLiteral(R"(filewrite("DISK/t.txt","%1","utf8"); printf("went on"))").arg(QString(5000, 'n'))
        << "went on"
        << "";
    QTest::newRow("captrue") << "t.bmp"
                             << R"(captrue(0,0,9,9,"DISK/t.bmp"); printf("went on"))"
                             << "went on"
                             << "";
    QTest::newRow("getbmpchar") << "home/BmpLibrary/a.bmp"
                                << R"(getbmpchar("ELSEWHERE/glyph.png",1,0,200,"a"); printf("went on"))"
                                << "went on"
                                << "";
}

void FileWrites::fullDiskKeepsTheOldFile() {
    QFETCH(QString, file);
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    if (QByteArray(QTest::currentDataTag()) == "captrue" && qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("captrue needs an X server (DISPLAY)");
    SmallDisk disk(256);
    REQUIRE_SMALL_DISK(disk);
    QTemporaryDir elsewhere;
    QVERIFY(write(elsewhere.filePath("source.txt"), "the new content"));
    QVERIFY(write(elsewhere.filePath("glyph.png"), glyphPicture()));
    const QByteArray old = file.endsWith(".csv") ? tableEndingShortOfAPage() : QByteArray(100, 'o');
    QVERIFY(write(disk.path(file), old));
    QVERIFY(QDir().mkpath(disk.path("home")));
    const QStringList before = QDir(QFileInfo(disk.path(file)).path()).entryList(QDir::Files);
    QVERIFY(disk.fill());

    const ConsoleResult result =
        runScript(elsewhere.path(), QString(script).replace("DISK", disk.path()).replace("ELSEWHERE", elsewhere.path()),
                  disk.path("home"));
    QVERIFY2(!result.timedOut, qPrintable(result.err));
    QCOMPARE(result.out.trimmed(), printed);
    QCOMPARE(result.err.trimmed(), error.isEmpty() ? QString()
                                                   : elsewhere.path() + QStringLiteral("/script.rvx:1: 第1行有误：") +
                                                         QString(error).replace("DISK", disk.path()));
    QCOMPARE(result.exitCode, error.isEmpty() ? 0 : 1);
    QCOMPARE(ReadFile(disk.path(file)), old);
    QCOMPARE(QDir(QFileInfo(disk.path(file)).path()).entryList(QDir::Files), before); // no temporary file left
}

void FileWrites::rewritesTheFileItself_data() {
    QTest::addColumn<QString>("script"); // DISK: the folder of t.csv
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("how"); // "read-only folder", "hard link" or "other owner"
    QTest::newRow("csvdelete of a writable table in a read-only folder")
        << R"(printf(csvdelete("DISK/t.csv",1,"a")))"
        << "1" << QByteArray("b,2\r\n") << "read-only folder";
    QTest::newRow("csvdelete of a table with another name") << R"(printf(csvdelete("DISK/t.csv",1,"a")))"
                                                            << "1" << QByteArray("b,2\r\n") << "hard link";
    QTest::newRow("filecopy over another user's table") << R"(filecopy("DISK/source.csv","DISK/t.csv"))"
                                                        << "" << QByteArray("c,3\r\n") << "other owner";
}

void FileWrites::rewritesTheFileItself() {
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QFETCH(QByteArray, content);
    QFETCH(QString, how);
    if (!RunningAsRoot()) QSKIP("another user's files and acting as another user need root");
    QTemporaryDir dir;
    // Others may enter the folder, not write in it.
    QVERIFY(LetOthersIn(dir.path()));
    const QString table = dir.filePath("t.csv");
    const QString other = dir.filePath("other.csv");
    QVERIFY(write(table, "a,1\r\nb,2\r\n"));
    QVERIFY(write(dir.filePath("source.csv"), "c,3\r\n"));
    QTemporaryDir home;
    QVERIFY(QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777)));
    QStringList asUser;
    if (how == "read-only folder") {
        QVERIFY(QFile::setPermissions(table, QFile::permissions(table) | QFileDevice::WriteOther));
        asUser = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"};
    } else if (how == "hard link") {
        QCOMPARE(::link(QFile::encodeName(table).constData(), QFile::encodeName(other).constData()), 0);
    } else {
        QCOMPARE(::chown(QFile::encodeName(table).constData(), kNobodyId, kNobodyId), 0);
    }

    const ConsoleResult result =
        runScript(dir.path(), QString(script).replace("DISK", dir.path()), home.path(), asUser);
    QVERIFY2(!result.timedOut, qPrintable(result.err));
    QCOMPARE(result.err.trimmed(), QString());
    QCOMPARE(result.out.trimmed(), printed);
    QCOMPARE(ReadFile(table), content);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(table).constData(), &info), 0);
    if (how == "hard link") QCOMPARE(ReadFile(other), content);
    if (how == "other owner") QCOMPARE(unsigned(info.st_uid), kNobodyId);
}

QTEST_GUILESS_MAIN(FileWrites)
#include "tst_filewrites.moc"
