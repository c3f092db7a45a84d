// The file and folder statements on real files in a temporary folder: copies that create folders and replace
// only with complete files, moves that never replace, deletes that keep read-only files and never follow links,
// folder trees (also copied into themselves), writes in both encodings, the line errors, and opening with the
// desktop through a stand-in opener.
#include "builtins/desktop/fileoperations.h"
#include "runtime/localcodec.h"
#include "runtime/runcontext.h"
#include "support/programrun.h"
#include "support/scriptharness.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Every entry below folder as "relative/path" (folders end with "/") in name order.
QStringList treeOf(const QString& folder) {
    QStringList entries;
    // Hidden brings in dot files and System brings in links whose target is gone, so nothing left
    // behind goes unlisted. FollowSymlinks is left out on purpose: a link to a folder is listed
    // but not entered, which also keeps a link that points to its own parent from looping.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Relative names keep the expected lists free of the temporary folder's random name.
        const QString relative = QDir(folder).relativeFilePath(it.filePath());
        // isDir() looks through a link, so a link to a folder would get the "/" too without the
        // second check. A link named "link" is listed as "link", a real folder of that name as
        // "link/".
        entries.append(it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + '/' : relative);
    }
    // The iterator gives no fixed order. Sorting puts a folder right before its contents ("sub/"
    // before "sub/b.txt") and dot files before letters.
    entries.sort();
    return entries;
}

// Replaces the whole mode, so the owner loses the right to write as well. The folder around the
// file stays writable, and there the system itself would still let the file be deleted or replaced
// by a rename; that it survives in the tests is therefore the doing of the file operations.
void makeReadOnly(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

// Default-constructed, with no function put in. The copy that is given it in
// stopRequestKeepsWholeFiles() must run to its end.
const FileStopTest kNeverStop;

} // namespace

// Qt Test runs the slots in the order of their declaration and calls a slot ending in _data first,
// to fill the rows for its namesake. There are no fields: each test builds its own temporary
// folder, so the tests pass no files on to each other. Most give a script to ScriptHarness;
// moveAcrossFileSystems() and stopRequestKeepsWholeFiles() call the file functions directly, and
// writeInTheLocalCodePage() and openWithTheDesktop() start the program itself.
class FileCommands : public QObject {
    Q_OBJECT
private slots:
    void copyAndMove();
    void moveAcrossFileSystems();
    void deleteFiles();
    void write_data();
    void write();
    void writeInTheLocalCodePage();
    void errors_data();
    void errors();
    void failedArgumentChangesNothing();
    void folderTrees();
    void folderCopyIntoItselfEnds();
    void folderDeleteKeepsReadOnlyAndLinks();
    void longPaths();
    void stopRequestKeepsWholeFiles();
    void openWithTheDesktop();
};

void FileCommands::copyAndMove() {
    QTemporaryDir dir;
    const QString d = dir.path();
    WriteFile(d, "a.txt", "A");
    WriteFile(d, "b.txt", "B");
    WriteFile(d, "ro.txt", "RO");
    makeReadOnly(d + "/ro.txt");
    ScriptHarness harness;
    // The statements build on each other, so their order matters. The first creates new/sub/a.txt,
    // which filecut later takes away, leaving an empty new/sub for the last rename. The second
    // turns b.txt into "A", so a copy over ro.txt would show as "A" there. Each "@" becomes the
    // temporary folder, and the first statement also checks that backslashes separate folders.
    const ScriptResult result = harness.run(QString("filecopy(\"@\\a.txt\",\"@\\new\\sub\\a.txt\")\n"
                                                    "filecopy(\"@/a.txt\",\"@/b.txt\")\n"
                                                    "filecopy(\"@/b.txt\",\"@/ro.txt\")\n"
                                                    "filecopy(\"@/a.txt\",\"@/a.txt\")\n"
                                                    "filecopy(\"@/ro.txt\",\"@/rocopy.txt\")\n"
                                                    "filecopy(\"@/none.txt\",\"@/c.txt\")\n"
                                                    "filecopy(\"@/new\",\"@/newcopy\")\n"
                                                    "filerename(\"@/a.txt\",\"@/b.txt\")\n"
                                                    "filecut(\"@/new/sub/a.txt\",\"@/moved/deep/x.txt\")\n"
                                                    "filerename(\"@/new\",\"@/renamed\")")
                                                .replace('@', d));
    // A missing source, a read-only target, a folder given as a file and an occupied rename target
    // are all passed over silently: the script goes on and reports nothing.
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(ReadFile(d + "/b.txt"), QByteArray("A"));   // copied over, and not replaced by the rename
    // At the time of the rename both files hold "A", so the bytes of b.txt cannot tell whether it
    // was replaced. That a.txt is still in its place does.
    QCOMPARE(ReadFile(d + "/a.txt"), QByteArray("A"));   // a file copied onto itself stays whole
    QCOMPARE(ReadFile(d + "/ro.txt"), QByteArray("RO")); // a read-only target stays
    QVERIFY(!(QFile::permissions(d + "/rocopy.txt") & QFileDevice::WriteOwner)); // the copy keeps permissions
    QVERIFY(!QFileInfo::exists(d + "/c.txt"));
    QVERIFY(!QFileInfo::exists(d + "/newcopy"));                  // folders are not files
    QCOMPARE(ReadFile(d + "/moved/deep/x.txt"), QByteArray("A")); // a move creates folders
    QVERIFY(QFileInfo(d + "/renamed/sub").isDir());               // folders can be renamed
    QVERIFY(!QFileInfo::exists(d + "/new"));
}

// A move to another file system is a copy and a delete; it does not replace there either.
void FileCommands::moveAcrossFileSystems() {
    QTemporaryDir here;
    // /dev/shm is usually a file system in memory, apart from the one that holds the default
    // temporary folder. Where the folder cannot be created, isValid() is false and the test is
    // skipped.
    QTemporaryDir there(QStringLiteral("/dev/shm/rvx-XXXXXX"));
    struct stat a {
    }, b{};
    // Equal device numbers mean one file system, where a plain rename would do and the copy and
    // delete would go untested.
    if (!there.isValid() || stat(QFile::encodeName(here.path()), &a) != 0 ||
        stat(QFile::encodeName(there.path()), &b) != 0 || a.st_dev == b.st_dev)
        QSKIP("no second file system to move to");
    WriteFile(here.path(), "a.txt", "A");
    WriteFile(here.path(), "b.txt", "B");
    WriteFile(there.path(), "b.txt", "kept");
    // The target's folder "sub" does not exist yet, so the move has to create it on the other file
    // system.
    QVERIFY(MoveFileCreatingFolders(here.path() + "/a.txt", there.path() + "/sub/a.txt"));
    // Refusing is not enough: the checks below also want both files unchanged, since a copy and
    // delete could lose the source or overwrite the target halfway.
    QVERIFY(!MoveFileCreatingFolders(here.path() + "/b.txt", there.path() + "/b.txt"));
    QCOMPARE(ReadFile(there.path() + "/sub/a.txt"), QByteArray("A"));
    QVERIFY(!QFileInfo::exists(here.path() + "/a.txt"));
    QCOMPARE(ReadFile(there.path() + "/b.txt"), QByteArray("kept"));
    QCOMPARE(ReadFile(here.path() + "/b.txt"), QByteArray("B"));
}

void FileCommands::deleteFiles() {
    QTemporaryDir dir;
    const QString d = dir.path();
    WriteFile(d, "a.txt", "A");
    WriteFile(d, "ro.txt", "RO");
    makeReadOnly(d + "/ro.txt");
    QVERIFY(QDir(d).mkdir("folder"));
    QVERIFY(QFile::link(d + "/ro.txt", d + "/link.txt"));
    ScriptHarness harness;
    // The link points to the read-only file, yet it is the link that must go. A permission check
    // that looked through it would keep link.txt, and a delete that followed it would hit ro.txt.
    const ScriptResult result = harness.run(QString("filedelete(\"@/a.txt\")\nfiledelete(\"@/ro.txt\")\n"
                                                    "filedelete(\"@/folder\")\nfiledelete(\"@/none\")\n"
                                                    "filedelete(\"@/link.txt\")")
                                                .replace('@', d));
    // A folder, a read-only file and a missing path are left alone without an error.
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(treeOf(d), (QStringList{"folder/", "ro.txt"}));
}

void FileCommands::write_data() {
    // Pasted into the script as it stands, quotes and commas included, so a row can also leave an
    // argument out or write one without quotes.
    QTest::addColumn<QString>("arguments"); // after the path
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("utf8") << "\"中文\",\"utf8\"" << QString("中文").toUtf8();
    QTest::newRow("UTF8 in any case, without byte-order mark") << "\"中文\",\"Utf8\"" << QString("中文").toUtf8();
    // The doubled backslash is for C++; the script sees "a"+"\n"+"b" and has to turn the \n into a
    // line break itself.
    QTest::newRow("line breaks in the text") << "\"a\"+\"\\n\"+\"b\",\"UTF8\"" << QByteArray("a\nb");
    // Here the script has \n outside quotes, as an argument of its own, and one LF byte must come
    // out.
    QTest::newRow("a line break written bare") << "\\n,\"utf8\"" << QByteArray("\n");
    QTest::newRow("CR LF written bare") << "\\r\\n,\"utf8\"" << QByteArray("\r\n");
    // The expected bytes come from the codec of the machine's own code page, so the row holds
    // whatever that is.
    QTest::newRow("gbk is the local code page") << "\"x中\",\"GBK\"" << LocalCodec()->fromUnicode("x中");
    // Gives filewrite("...",,"utf8"): the second argument is empty, and the file must end with 0
    // bytes instead of keeping its old text.
    QTest::newRow("empty text empties the file") << ",\"utf8\"" << QByteArray();
}

void FileCommands::write() {
    QFETCH(QString, arguments);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // The file already holds 11 bytes, more than any row writes, so text that was appended or a
    // tail that was not cut off would show.
    const QString path = WriteFile(dir.path(), "w.txt", "old content");
    ScriptHarness harness;
    const ScriptResult result = harness.run(QString("filewrite(\"%1\",%2)").arg(path, arguments));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(ReadFile(path), bytes);
}

// With the local code page set to GBK, "GBK" writes GBK; "UTF8" still writes UTF-8; and a command line,
// which names files, reaches the system in its own encoding (UTF-8), not in the code page.
void FileCommands::writeInTheLocalCodePage() {
    QTemporaryDir dir;
    // The script file itself is stored in GBK: the bytes of 中文 are swapped after the conversion to
    // UTF-8, and the rest is ASCII, which is the same in both. The program must therefore read the
    // script in the code page before it can write u.txt as UTF-8.
    const QString script =
        WriteFile(dir.path(), "w.rvx",
                  QString("filewrite(\"g.txt\",\"中文\",\"gbk\")\nfilewrite(\"u.txt\",\"中文\",\"utf8\")\n"
                          "filewrite(\"ro.txt\",\"new\",\"utf8\")\ncmd(\"mkdir 中文\")")
                      .toUtf8()
                      .replace("中文", QTextCodec::codecForName("GBK")->fromUnicode("中文")));
    WriteFile(dir.path(), "ro.txt", "old");
    makeReadOnly(dir.path() + "/ro.txt");
    ProgramOptions options;
    options.arguments = QStringList{"--console", script};
    // Set for the started program only; the codec of the test's own process stays as it is.
    options.environment.insert("RENDAVOXIL_CODEPAGE", "GBK");
    options.environment.insert("RENDAVOXIL_HOME", dir.path());
    // The script names its files without a folder. The working folder and the script's folder are
    // the same here, so the names lead to the temporary folder either way.
    options.workingDirectory = dir.path();
    const ConsoleResult result = RunProgram(options);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(ReadFile(dir.path() + "/g.txt"), QTextCodec::codecForName("GBK")->fromUnicode("中文"));
    QCOMPARE(ReadFile(dir.path() + "/u.txt"), QString("中文").toUtf8());
    QCOMPARE(ReadFile(dir.path() + "/ro.txt"), QByteArray("old")); // a read-only file is not written
    // Looks for the name in the encoding the test uses for file names. A folder made with the GBK
    // bytes would have another name and not be found.
    QVERIFY(QFileInfo(dir.path() + QString("/中文")).isDir());
}

void FileCommands::errors_data() {
    QTest::addColumn<QString>("statement");
    // What follows the statement in the error line, with the space that parts the two.
    QTest::addColumn<QString>("message");
    QTest::newRow("filewrite in another encoding") << "filewrite(\"@/w.txt\",\"x\",\"ansi\")"
                                                   << " filewrite参数3需为\"UTF8\"、\"GBK\"";
    // A missing third argument gets the same message as an unknown encoding, not one about the
    // number of arguments.
    QTest::newRow("filewrite with two arguments") << "filewrite(\"@/w.txt\",\"x\")"
                                                  << " filewrite参数3需为\"UTF8\"、\"GBK\"";
    QTest::newRow("file statement with four arguments") << "filecopy(\"@/w.txt\",\"b\",\"c\",\"d\")"
                                                        << " file需1-3个参数";
    QTest::newRow("folder statement with three arguments") << "foldercopy(\"@\",\"b\",\"c\")"
                                                           << " folder参数不正确";
}

void FileCommands::errors() {
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The path goes in before the run because the error line repeats the statement as it was run,
    // real path included.
    const QString placed = QString(statement).replace('@', dir.path());
    ScriptHarness harness;
    const ScriptResult result = harness.run(placed);
    QCOMPARE(PlainErrors(result), QStringList{"第1行有误：" + placed + message});
    // A statement with wrong arguments must fail before it touches the disk: no w.txt may have
    // been created.
    QCOMPARE(treeOf(dir.path()), QStringList());
}

// A failed argument leaves its own text as the value: the statement must not go on to use it as a path.
void FileCommands::failedArgumentChangesNothing() {
    QTemporaryDir dir;
    const QString d = dir.path();
    WriteFile(d, "nothing", "N");
    QVERIFY(QDir(d).mkpath("tree/sub"));
    // The bare words in the statements would be relative paths. With the current folder set here,
    // a statement that used one would hit the file "nothing" or the folder "tree", or leave
    // "copy", "renamed" or "made" behind, and the final listing would show it.
    QDir::setCurrent(d);
    ScriptHarness harness;
    // In filecopy and filerename the source is good and only the target fails, so both arguments
    // have to be checked before anything is done.
    for (const QString& statement :
         {"filedelete(nothing)", "filewrite(nothing,\"x\",\"utf8\")", "filecopy(\"nothing\",copy)",
          "filerename(\"nothing\",renamed)", "folderdelete(tree)", "foldercreate(made)"}) {
        const ScriptResult result = harness.run(statement);
        // Exactly one error: the failed argument is reported, and the statement adds none of its
        // own.
        QCOMPARE(result.errors.size(), 1);
    }
    // The current folder belongs to the whole process. It is left before the temporary folder is
    // removed, so that later tests do not start in a folder that no longer exists.
    QDir::setCurrent(QDir::rootPath());
    QCOMPARE(treeOf(d), (QStringList{"nothing", "tree/", "tree/sub/"}));
    QCOMPARE(ReadFile(d + "/nothing"), QByteArray("N"));
}

// A tree is copied with its hidden files and its empty folders, at any depth, over what the target holds.
void FileCommands::folderTrees() {
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(QDir().mkpath(d + "/src/empty/emptier"));
    QVERIFY(QDir().mkpath(d + "/src/sub"));
    QVERIFY(QDir().mkpath(d + "/empty"));
    WriteFile(d + "/src", "a.txt", "A");
    WriteFile(d + "/src", ".hidden", "H");
    WriteFile(d + "/src/sub", "b.txt", "B");
    // Points back to the source's own root, so a copy that followed it would go down
    // src/sub/loop/sub/loop without end.
    QVERIFY(QFile::link(d + "/src", d + "/src/sub/loop"));
    QVERIFY(QDir().mkpath(d + "/dst"));
    WriteFile(d + "/dst", "a.txt", "old");
    ScriptHarness harness;
    // The spaces around "@/empty" must be trimmed, or the source would not be found and
    // new/deep/copy would not appear.
    const ScriptResult result = harness.run(QString("foldercopy(\"@/src\",\"@\\dst\")\n"
                                                    "foldercopy(\" @/empty \",\"@/new/deep/copy\")\n"
                                                    "foldercopy(\"@/none\",\"@/nonecopy\")\n"
                                                    "foldercreate(\"@/made/a/b/c\")\n"
                                                    "foldercreate(\"@\\made2\\x\")")
                                                .replace('@', d));
    QVERIFY(result.errors.isEmpty());
    // The link sub/loop is missing from the copy: links inside a tree are neither followed nor
    // recreated. The file a.txt was there before and is replaced, as the next check shows.
    QCOMPARE(treeOf(d + "/dst"), (QStringList{".hidden", "a.txt", "empty/", "empty/emptier/", "sub/", "sub/b.txt"}));
    QCOMPARE(ReadFile(d + "/dst/a.txt"), QByteArray("A"));
    QVERIFY(QFileInfo(d + "/new/deep/copy").isDir());
    // A missing source must not leave an empty target folder.
    QVERIFY(!QFileInfo::exists(d + "/nonecopy"));
    QVERIFY(QFileInfo(d + "/made/a/b/c").isDir());
    QVERIFY(QFileInfo(d + "/made2/x").isDir());
}

// Copying a folder into a folder of its own copies what was there before and ends.
void FileCommands::folderCopyIntoItselfEnds() {
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(QDir().mkpath(d + "/src/sub"));
    WriteFile(d + "/src", "a.txt", "A");
    WriteFile(d + "/src/sub", "b.txt", "B");
    ScriptHarness harness;
    ScriptResult result = harness.run(QString("foldercopy(\"@/src\",\"@/src/sub/copy\")\n"
                                              "foldercopy(\"@/src\",\"@/src\")")
                                          .replace('@', d));
    QVERIFY(result.errors.isEmpty());
    // The copy holds a.txt and sub/b.txt but no sub/copy of its own, so the target made during the
    // run was not taken for part of the source. Copying src onto itself, the second statement,
    // adds and loses nothing.
    QCOMPARE(treeOf(d + "/src"), (QStringList{"a.txt", "sub/", "sub/b.txt", "sub/copy/", "sub/copy/a.txt",
                                              "sub/copy/sub/", "sub/copy/sub/b.txt"}));
    // Again: the earlier copy is now part of the source, and the new one still ends.
    result = harness.run(QString("foldercopy(\"@/src\",\"@/src/sub/copy\")").replace('@', d));
    QVERIFY(result.errors.isEmpty());
    // The tree had 7 entries. Copied once more into sub/copy they make at most 11: the 4 down to
    // sub/copy itself and 7 inside it. A copy that kept finding its own output would soon pass 20.
    QVERIFY(treeOf(d + "/src").size() < 20);
}

// Read-only files stay, with the folders that hold them; links go, and what they point to stays.
void FileCommands::folderDeleteKeepsReadOnlyAndLinks() {
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(QDir().mkpath(d + "/tree/keep/deeper"));
    QVERIFY(QDir().mkpath(d + "/tree/gone/.hidden"));
    QVERIFY(QDir().mkpath(d + "/outside"));
    WriteFile(d + "/tree", "a.txt", "A");
    WriteFile(d + "/tree/keep/deeper", "ro.txt", "RO");
    // Lies in a folder that has to stay because of ro.txt further down; it must go all the same,
    // so the delete cannot give up on a folder it is unable to remove.
    WriteFile(d + "/tree/keep", "b.txt", "B");
    WriteFile(d + "/tree/gone/.hidden", "c.txt", "C");
    WriteFile(d + "/outside", "o.txt", "O");
    makeReadOnly(d + "/tree/keep/deeper/ro.txt");
    QVERIFY(QFile::link(d + "/outside", d + "/tree/link"));
    QVERIFY(QFile::link(d + "/outside", d + "/folderlink"));
    ScriptHarness harness;
    // The second path is itself a link to a folder and comes with spaces around it: only the link
    // may go, while outside/o.txt stays. The missing folder at the end is no error.
    const ScriptResult result = harness.run(QString("folderdelete(\"@/tree\")\nfolderdelete(\" @/folderlink \")\n"
                                                    "folderdelete(\"\")\nfolderdelete(\"@/none\")")
                                                .replace('@', d));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(treeOf(d), (QStringList{"outside/", "outside/o.txt", "tree/", "tree/keep/", "tree/keep/deeper/",
                                     "tree/keep/deeper/ro.txt"}));
}

// Paths far past 1023 bytes are handled like any other.
void FileCommands::longPaths() {
    QTemporaryDir dir;
    QString deep = dir.path();
    // Twelve names of 100 letters, each with its slash, make 1212 bytes on top of the temporary
    // folder's path. Each name stays below the usual limit of 255 bytes, so only the length of the
    // whole path is put to the test.
    for (int i = 0; i < 12; ++i)
        deep += '/' + QString(100, QChar('a' + i));
    QVERIFY(deep.toUtf8().size() > 1200);
    WriteFile(dir.path(), "a.txt", "A");
    ScriptHarness harness;
    // The first statement creates the whole chain of folders, and the later ones work inside it.
    const ScriptResult result = harness.run(QString("filecopy(\"@/a.txt\",\"%1/a.txt\")\nfoldercreate(\"%1/x\")\n"
                                                    "filewrite(\"%1/w.txt\",\"W\",\"utf8\")\n"
                                                    "foldercopy(\"@/aaaaaaaaaa\",\"@/copy\")")
                                                .arg(deep)
                                                .replace('@', dir.path()));
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(ReadFile(deep + "/a.txt"), QByteArray("A"));
    QCOMPARE(ReadFile(deep + "/w.txt"), QByteArray("W"));
    QVERIFY(QFileInfo(deep + "/x").isDir());
}

// A stop during a copy leaves the old target whole; a stopped tree copy or delete ends at once.
void FileCommands::stopRequestKeepsWholeFiles() {
    QTemporaryDir dir;
    const QString d = dir.path();
    // Blocks of 1 MiB up to 100 MiB, large enough for the copy to ask several times whether to
    // stop.
    QVERIFY(!WriteRepeatedFile(d, "big.bin", QByteArray(1 << 20, 'x'), qint64(100) << 20).isEmpty());
    WriteFile(d, "target.bin", "old");
    int asked = 0;
    // Answers "go on" twice and "stop" from the third question on, so the copy is broken off after
    // it has begun. A copy that asked fewer than three times would finish and fail the next check.
    const FileStopTest stopSoon = [&asked] { return ++asked >= 3; };
    QVERIFY(!CopyFileCreatingFolders(d + "/big.bin", d + "/target.bin", stopSoon));
    QCOMPARE(ReadFile(d + "/target.bin"), QByteArray("old"));
    QCOMPARE(QDir(d).entryList(QDir::Files), (QStringList{"big.bin", "target.bin"})); // no temporary file left
    // The same copy without a stop succeeds and replaces the target, which shows that the stop
    // alone made the first one fail.
    QVERIFY(CopyFileCreatingFolders(d + "/big.bin", d + "/target.bin", kNeverStop));
    QCOMPARE(QFileInfo(d + "/target.bin").size(), qint64(100) << 20);

    // Stops at the first question, so neither call may delete or copy a single file.
    const FileStopTest stopNow = [] { return true; };
    DeleteFolder(d, stopNow);
    CopyFolder(d, d + "/copy", stopNow);
    QCOMPARE(QDir(d).entryList(QDir::Files).size(), 2);
    // Holds whether or not the target folder was created, since a missing folder lists no files
    // either.
    QCOMPARE(QDir(d + "/copy").entryList(QDir::Files).size(), 0);
}

// fileopen and folderopen hand the path to the desktop's opener; a path that does not exist opens nothing.
void FileCommands::openWithTheDesktop() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server (tools/with-desktop.sh)");
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(QDir(d).mkdir("bin"));
    // Stands in for the desktop's opener: each call appends the path it was given as one line to
    // the file named by OPENED.
    const QString opener = WriteFile(d + "/bin", "xdg-open", "#!/bin/sh\necho \"$1\" >> \"$OPENED\"\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    WriteFile(d, "a.txt", "A");
    const QString script = WriteFile(d, "open.rvx", "fileopen(\"a.txt\")\nfolderopen(\"sub\")\nfileopen(\"none.txt\")");
    ProgramOptions options;
    options.arguments = QStringList{"--console", script};
    options.environment.insert("PATH", d + "/bin:" + qEnvironmentVariable("PATH"));
    options.environment.insert("OPENED", d + "/opened.log");
    options.environment.insert("RENDAVOXIL_HOME", d);
    // A fixed desktop name, so that the choice of opener does not hang on the session the test is
    // started from.
    options.environment.insert("XDG_CURRENT_DESKTOP", "X-Generic");
    options.workingDirectory = d;
    QVERIFY(QDir(d).mkdir("sub"));
    const ConsoleResult result = RunProgram(options);
    QCOMPARE(result.exitCode, 0);
    // The program does not wait for the openers, so their lines may come after it has ended. Two
    // lines for three statements: none.txt must not reach the opener.
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(d + "/opened.log").count('\n'), 2, 10000);
    QStringList opened = QString::fromUtf8(ReadFile(d + "/opened.log")).split('\n', Qt::SkipEmptyParts);
    // The opener may be given a plain path or a file URL; both are brought to a plain path before
    // comparing.
    for (QString& target : opened)
        target = QUrl::fromUserInput(target).toLocalFile();
    opened.sort(); // the openers run side by side
    QCOMPARE(opened, (QStringList{d + "/a.txt", d + "/sub"}));
}

// Creates an application object without a user interface, so these tests run without a display;
// only openWithTheDesktop() asks for one and is skipped otherwise.
QTEST_GUILESS_MAIN(FileCommands)
#include "tst_filecommands.moc"
