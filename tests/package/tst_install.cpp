// An installation made by `cmake --install` into a temporary prefix: what it holds, the menu entry, icons and
// file type as the desktop reads them, the manual page against --help, and the installed program keeping the
// user's files in the user's data folder while its own folders stay as installed.
#include "support/programrun.h"
#include "support/scriptharness.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ConsoleResult runCommand(const QString& program, const QStringList& arguments, int timeoutMs = 60000) {
    ProgramOptions options;
    options.program = program;
    options.arguments = arguments;
    return RunProgram(options, timeoutMs);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below folder, as paths relative to it, with the time each was last changed.
QMap<QString, QDateTime> filesBelow(const QString& folder) {
    QMap<QString, QDateTime> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(QDir(folder).relativeFilePath(it.filePath()), it.fileInfo().lastModified());
    }
    return files;
}

// The words of a text in order, ignoring how it is laid out.
QStringList words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool waitForFile(const QString& path, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path) && timer.elapsed() < timeoutMs)
        QTest::qWait(100);
    return QFileInfo::exists(path);
}

} // namespace

class Install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void holdsTheProgramAndItsFiles();
    void menuEntryIconsAndFileType();
    void manualPageSaysWhatHelpSays();
    void installedProgramRunsScripts();
    void userFilesGoToTheUserDataFolder();

private:
    QString path(const QString& relative) const { return prefix_ + QLatin1Char('/') + relative; }

    QTemporaryDir dir_;
    QString prefix_;
};

void Install::initTestCase() {
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath(QStringLiteral("prefix"));
    const ConsoleResult r = runCommand(CMAKE_PROGRAM, {"--install", RENDAVOXIL_BUILD_DIR, "--prefix", prefix_});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
}

void Install::cleanupTestCase() {
    // The prefix was made read-only; its temporary folder must still go.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), dir_.path()});
}

void Install::holdsTheProgramAndItsFiles() {
    QVERIFY(QFileInfo(path("bin/rendavoxil")).isExecutable());
    for (const char* file :
         {"share/applications/rendavoxil.desktop", "share/mime/packages/rendavoxil.xml",
          "share/icons/hicolor/scalable/apps/rendavoxil.svg", "share/icons/hicolor/48x48/apps/rendavoxil.png",
          "share/man/man1/rendavoxil.1.gz", "share/doc/rendavoxil/copyright", "share/doc/rendavoxil/changelog.gz"})
        QVERIFY2(QFileInfo(path(file)).isFile(), file);
    QCOMPARE(readBytes(path("share/rendavoxil/user-guide.md")),
             readBytes(RENDAVOXIL_SOURCE_DIR "/resources/learn/user-guide.md"));
    const QStringList examples = QDir(RENDAVOXIL_SOURCE_DIR "/examples").entryList({"*.rvx"}, QDir::Files);
    QVERIFY(examples.contains("hello.rvx"));
    QCOMPARE(QDir(path("share/rendavoxil/examples")).entryList({"*.rvx"}, QDir::Files), examples);
    // Nothing outside the standard folders.
    for (const QString& file : filesBelow(prefix_).keys())
        QVERIFY2(file.startsWith("bin/") || file.startsWith("share/"), qPrintable(file));
}

void Install::menuEntryIconsAndFileType() {
    const QString entry = path("share/applications/rendavoxil.desktop");
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) QSKIP("desktop-file-validate is missing");
    const ConsoleResult valid = runCommand("desktop-file-validate", {entry});
    QVERIFY2(valid.exitCode == 0 && !valid.out.contains("error:"), qPrintable(valid.out + valid.err));

    // What the entry names is installed: the program and its icon, which each size shows at that size.
    const QString text = QString::fromUtf8(readBytes(entry));
    // By its installed path, which is how KWin finds the entry that lets the program use its fake input.
    QVERIFY(text.contains("\nExec=\"" + path("bin/rendavoxil") + "\" %f\n"));
    QVERIFY(text.contains("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,org_kde_kwin_keystate\n"));
    QVERIFY(text.contains("\nIcon=rendavoxil\n"));
    QVERIFY(text.contains("\nMimeType=text/x-rvx;\n"));
    QVERIFY(text.contains("\nComment=") && text.contains("\nComment[zh_CN]="));
    QVERIFY(text.contains("\nCategories=Utility;Development;\n"));
    const QDir hicolor(path("share/icons/hicolor"));
    const QStringList sizes = hicolor.entryList({"*x*"}, QDir::Dirs);
    QVERIFY2(sizes.size() >= 6, qPrintable(sizes.join(' ')));
    for (const QString& size : sizes) {
        const QImage icon(hicolor.filePath(size + "/apps/rendavoxil.png"));
        QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), size);
    }
    QVERIFY(readBytes(hicolor.filePath("scalable/apps/rendavoxil.svg")).contains("viewBox=\"0 0 32 32\""));

    // The file type as the desktop's database reads it: *.rvx, a kind of plain text, with the program's icon.
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) QSKIP("update-mime-database is missing");
    const QString mime = dir_.filePath("mime");
    QDir().mkpath(mime + "/packages");
    QVERIFY(QFile::copy(path("share/mime/packages/rendavoxil.xml"), mime + "/packages/rendavoxil.xml"));
    const ConsoleResult update = runCommand("update-mime-database", {mime});
    QVERIFY2(update.exitCode == 0, qPrintable(update.err));
    QVERIFY(readBytes(mime + "/globs2").contains("text/x-rvx:*.rvx"));
    QVERIFY(readBytes(mime + "/subclasses").contains("text/x-rvx text/plain"));
    QVERIFY(readBytes(mime + "/icons").contains("text/x-rvx:rendavoxil"));
}

void Install::manualPageSaysWhatHelpSays() {
    if (QStandardPaths::findExecutable("groff").isEmpty()) QSKIP("groff is missing");
    const QString page = dir_.filePath("rendavoxil.1");
    {
        const ConsoleResult unpacked = runCommand("gzip", {"-dc", path("share/man/man1/rendavoxil.1.gz")});
        QCOMPARE(unpacked.exitCode, 0);
        QFile out(page);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(unpacked.outBytes);
    }
    // Plain text, no hyphenation, all warnings: a page that formats with a warning fails here.
    const ConsoleResult shown = runCommand("groff", {"-man", "-Tutf8", "-ww", "-rHY=0", "-rLL=100n", "-P-cbou", page});
    QCOMPARE(shown.err, QString());
    QCOMPARE(shown.exitCode, 0);

    QStringList lines = shown.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 20);
    QVERIFY2(lines.takeFirst().startsWith("RENDAVOXIL(1)"), "the page's header");
    QVERIFY2(lines.takeLast().contains("rendavoxil " RENDAVOXIL_VERSION_TEXT), "the footer names the version");
    QStringList pageWords;
    for (const QString& line : lines)
        if (!QStringList{"NAME", "SYNOPSIS", "DESCRIPTION"}.contains(line.trimmed())) pageWords += words(line);

    ProgramOptions options;
    options.program = path("bin/rendavoxil");
    options.arguments = QStringList{"--help"};
    const ConsoleResult help = RunProgram(options, 10000);
    QCOMPARE(help.exitCode, 0);
    QStringList helpWords;
    for (QString line : help.out.split('\n')) {
        if (line.startsWith("Usage: ")) line.remove(0, 7);
        const QRegularExpressionMatch heading = QRegularExpression("^([A-Z][A-Za-z ]*):$").match(line);
        if (heading.hasMatch()) line = heading.captured(1).toUpper();
        helpWords += words(line);
    }
    QCOMPARE(pageWords, helpWords);
    for (const char* section : {"EXIT STATUS", "ENVIRONMENT", "FILES", "RENDAVOXIL_HOME", "RENDAVOXIL_CODEPAGE",
                                "RENDAVOXIL_OFFICE", "--console", "-autorun"})
        QVERIFY2(shown.out.contains(section), section);

    options.arguments = QStringList{"--version"};
    QCOMPARE(RunProgram(options, 10000).out, QStringLiteral("rendavoxil " RENDAVOXIL_VERSION_TEXT "\n"));
}

void Install::installedProgramRunsScripts() {
    QTemporaryDir home;
    ProgramOptions options;
    options.program = path("bin/rendavoxil");
    options.arguments = QStringList{"--console", path("share/rendavoxil/examples/hello.rvx")};
    options.environment.insert("HOME", home.path());
    options.unset = QStringList{"RENDAVOXIL_HOME", "XDG_DATA_HOME"};
    const ConsoleResult r = RunProgram(options, 30000);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Hello from Rendavoxil!\n你好，澜岫\n"));
}

void Install::userFilesGoToTheUserDataFolder() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("the window needs an X server");
    // Settings an earlier portable run left beside the program; then the installation is made read-only.
    const QString portableSettings = path("bin/Rendavoxil.rvs");
    {
        QFile settings(portableSettings);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("OEMVersion=Portable\r\nautoRun=y\r\n");
    }
    const QByteArray portableBytes = readBytes(portableSettings);
    QCOMPARE(QProcess::execute("chmod", {"-R", "a-w", prefix_}), 0);
    const QMap<QString, QDateTime> installed = filesBelow(prefix_);

    QTemporaryDir home, runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramOptions options;
    options.program = path("bin/rendavoxil");
    options.arguments = QStringList{"-autorun"};
    options.environment.insert("HOME", home.path());
    options.environment.insert("XDG_RUNTIME_DIR", runtime.path()); // an instance lock of its own
    options.environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    options.unset = QStringList{"RENDAVOXIL_HOME", "XDG_DATA_HOME"};
    ProgramRun run(options);
    const QString data = home.filePath(".local/share/Rendavoxil/");
    // The window's start puts the guide and the examples in last.
    const bool ready = waitForFile(data + "Learn/examples/hello.rvx", 20000);
    run.process().kill();
    const ConsoleResult ended = run.finish(5000);
    QVERIFY2(ready, qPrintable(ended.err));

    for (const char* folder : {"RVXFiles", "BmpLibrary", "Learn"})
        QVERIFY2(QFileInfo(data + folder).isDir(), folder);
    QCOMPARE(readBytes(data + "Learn/user-guide.md"), readBytes(path("share/rendavoxil/user-guide.md")));
    QVERIFY(QFileInfo(data + "Learn/user-guide.md").permissions() & QFile::WriteOwner); // the user's copy
    // The installation is as it was, the portable settings included; they are not taken over either.
    QCOMPARE(filesBelow(prefix_), installed);
    QCOMPARE(readBytes(portableSettings), portableBytes);
    QVERIFY(!readBytes(data + "Rendavoxil.rvs").contains("Portable"));
}

QTEST_GUILESS_MAIN(Install)
#include "tst_install.moc"
