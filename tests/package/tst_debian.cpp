// The Debian package that CPack makes from the build: its control fields and dependencies, its files against an
// installation's, Debian's checker, and dpkg installing it into a fresh root and removing it again, with the
// machine's own package database copied in so that the dependencies are checked for real.
#include "support/programrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ConsoleResult runCommand(const QString& program, const QStringList& arguments,
                         const QMap<QString, QString>& environment = {}, int timeoutMs = 120000) {
    ProgramOptions options;
    options.program = program;
    options.arguments = arguments;
    options.environment = environment;
    return RunProgram(options, timeoutMs);
}

// The files (not folders) below root, as absolute paths inside it ("/usr/bin/rendavoxil").
QSet<QString> filesBelow(const QString& root) {
    QSet<QString> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(QLatin1Char('/') + QDir(root).relativeFilePath(it.next()));
    return files;
}

// Whether the machine has a package that satisfies one alternative of a dependency ("name (>= version)").
bool installedHere(const QString& alternative) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^([a-z0-9.+-]+)(?::any)?(?:\\s*\\((<<|<=|=|>=|>>)\\s*([^)]+)\\))?$"))
            .match(alternative.trimmed());
    if (!m.hasMatch()) return false;
    const ConsoleResult query = runCommand("dpkg-query", {"-W", "-f=${Status}|${Version}", m.captured(1)});
    const QStringList found = query.out.split('|');
    if (query.exitCode != 0 || !found.first().endsWith(" installed")) return false;
    if (m.captured(2).isEmpty()) return true;
    const QMap<QString, QString> relations{{"<<", "lt"}, {"<=", "le"}, {"=", "eq"}, {">=", "ge"}, {">>", "gt"}};
    return runCommand("dpkg", {"--compare-versions", found.last(), relations[m.captured(2)], m.captured(3)}).exitCode ==
           0;
}

} // namespace

class Debian : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controlFields();
    void holdsWhatAnInstallationHolds();
    void checkerReportsNoErrors();
    void installsAndRemovesInAFreshRoot();

private:
    QString field(const QString& name) const;

    QTemporaryDir dir_;
    QString package_;
};

void Debian::initTestCase() {
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing").arg(tool)));
    const QString out = dir_.filePath("out");
    const ConsoleResult made =
        runCommand(CPACK_PROGRAM, {"-G", "DEB", "-B", out, "--config", RENDAVOXIL_BUILD_DIR "/CPackConfig.cmake"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.out + made.err));
    const QStringList debs = QDir(out).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    package_ = QDir(out).filePath(debs.first());
}

QString Debian::field(const QString& name) const {
    return runCommand("dpkg-deb", {"-f", package_, name}).out.trimmed();
}

void Debian::controlFields() {
    QCOMPARE(field("Package"), QStringLiteral("rendavoxil"));
    QCOMPARE(field("Version"), QStringLiteral(RENDAVOXIL_VERSION_TEXT));
    QCOMPARE(field("Architecture"), runCommand("dpkg", {"--print-architecture"}).out.trimmed());
    QCOMPARE(QFileInfo(package_).fileName(),
             QStringLiteral("rendavoxil_%1_%2.deb").arg(field("Version"), field("Architecture")));
    QVERIFY(field("Maintainer").contains(QRegularExpression("^[^<]+ <[^@>]+@[^>]+>$")));
    QVERIFY(!field("Description").isEmpty());

    // The dependencies come from the libraries the program links, each with the version it needs, and this
    // machine, where the program was built and runs, satisfies every one of them.
    const QString depends = field("Depends");
    for (const char* library :
         {"libc6 (>=", "libqt5core5a (>=", "libqt5widgets5 (>=", "libx11-6", "libxtst6", "libssl3 (>="})
        QVERIFY2(depends.contains(library), qPrintable(depends));
    for (const QString& dependency : depends.split(',')) {
        bool satisfied = false;
        for (const QString& alternative : dependency.split('|'))
            satisfied = satisfied || installedHere(alternative);
        QVERIFY2(satisfied, qPrintable(dependency));
    }
    // What the program only uses when present is recommended, not required.
    const QString recommends = field("Recommends");
    for (const char* optional : {"fonts-wqy-microhei", "xdg-utils", "libreoffice-calc"}) {
        QVERIFY2(recommends.contains(optional), qPrintable(recommends));
        QVERIFY2(!depends.contains(optional), qPrintable(depends));
    }
}

void Debian::holdsWhatAnInstallationHolds() {
    const QString unpacked = dir_.filePath("unpacked");
    QCOMPARE(runCommand("dpkg-deb", {"-x", package_, unpacked}).exitCode, 0);
    const QString staged = dir_.filePath("staged");
    const ConsoleResult installed =
        runCommand(CMAKE_PROGRAM, {"--install", RENDAVOXIL_BUILD_DIR, "--prefix", "/usr"}, {{"DESTDIR", staged}});
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
    QCOMPARE(filesBelow(unpacked), filesBelow(staged));
    QVERIFY(filesBelow(unpacked).contains("/usr/bin/rendavoxil"));
    // The package's program is stripped of its debugging information.
    QVERIFY(QFileInfo(unpacked + "/usr/bin/rendavoxil").size() < QFileInfo(staged + "/usr/bin/rendavoxil").size());
}

void Debian::checkerReportsNoErrors() {
    if (QStandardPaths::findExecutable("lintian").isEmpty()) QSKIP("lintian is missing");
    const ConsoleResult checked = runCommand("lintian", {"--pedantic", "--info", package_});
    const QString report = checked.out + checked.err;
    qInfo("%s", qPrintable(report));
    QVERIFY2(!report.contains(QRegularExpression("^E: ", QRegularExpression::MultilineOption)), qPrintable(report));
    QVERIFY2(!report.contains(QRegularExpression("^W: ", QRegularExpression::MultilineOption)), qPrintable(report));
    QVERIFY2(checked.exitCode == 0, qPrintable(report));
}

void Debian::installsAndRemovesInAFreshRoot() {
    // A root of its own: dpkg's database folders, with the machine's list of installed packages (and their
    // file lists) so that the package's dependencies are checked; none of those packages' files are there,
    // and no trigger of theirs is registered.
    const QString root = dir_.filePath("root");
    const QString database = root + "/var/lib/dpkg";
    for (const char* folder : {"/info", "/updates", "/triggers"})
        QVERIFY(QDir().mkpath(database + folder));
    QVERIFY(QDir().mkpath(root + "/var/log"));
    QVERIFY(QFile::copy("/var/lib/dpkg/status", database + "/status"));
    for (const QFileInfo& list : QDir("/var/lib/dpkg/info").entryInfoList({"*.list"}, QDir::Files))
        QVERIFY(QFile::copy(list.filePath(), database + "/info/" + list.fileName()));
    const QSet<QString> before = filesBelow(root);

    const ConsoleResult installed = runCommand("dpkg", {"--root=" + root, "--install", package_});
    QVERIFY2(installed.exitCode == 0, qPrintable(installed.out + installed.err));
    QVERIFY2(!installed.err.contains("warning"), qPrintable(installed.err));
    QCOMPARE(runCommand("dpkg-query", {"--root=" + root, "-W", "-f=${Status}", "rendavoxil"}).out,
             QStringLiteral("install ok installed"));
    ProgramOptions version;
    version.program = root + "/usr/bin/rendavoxil";
    version.arguments = QStringList{"--version"};
    QCOMPARE(RunProgram(version, 10000).out, QStringLiteral("rendavoxil " RENDAVOXIL_VERSION_TEXT "\n"));

    const ConsoleResult purged = runCommand("dpkg", {"--root=" + root, "--purge", "rendavoxil"});
    QVERIFY2(purged.exitCode == 0, qPrintable(purged.out + purged.err));
    // Everything the package brought has gone, folders included; only dpkg's own bookkeeping changed.
    QVERIFY(!QFileInfo::exists(root + "/usr"));
    QSet<QString> left = filesBelow(root) - before;
    for (auto it = left.begin(); it != left.end();)
        it = it->startsWith("/var/lib/dpkg/") && !it->contains("rendavoxil") ? left.erase(it) : std::next(it);
    QVERIFY2(left.isEmpty(), qPrintable(QStringList(left.values()).join(' ')));
}

QTEST_GUILESS_MAIN(Debian)
#include "tst_debian.moc"
