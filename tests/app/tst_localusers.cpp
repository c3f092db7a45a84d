// Another user on the same machine: what that user puts in the shared temporary folder under the name of the
// user's fallback runtime folder never becomes the program's runtime folder (where the window's lock and the
// clipboard's hand-over file live), also when it appears while the program runs; and endprocess neither ends
// another user's process nor is stopped by one. Real users (added as root), the real binary, real processes.
#include "support/localuser.h"
#include "support/privatedesktop.h"
#include "support/processes.h"
#include "support/scriptharness.h"
#include "support/xclipboard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What another user may have left at the fallback runtime folder's name before the program starts.
enum class Taken { Nothing, LinkToTheUsersPrivateFolder, FolderOfTheirs, LinkToAFolderOfTheirs };

// Why path is no private folder of the user (a folder of theirs, mode 0700, not reached through a link); empty
// when it is one.
QString privacyProblem(const QString& path, uid_t user) {
    struct stat info {};
    if (path.isEmpty()) return QStringLiteral("no runtime folder");
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) return path + QStringLiteral(" is missing");
    if (S_ISLNK(info.st_mode)) return path + QStringLiteral(" is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return path + QStringLiteral(" is no folder");
    if (info.st_uid != user) return path + QStringLiteral(" belongs to another user");
    if ((info.st_mode & 07777) != 0700) return path + QStringLiteral(" may be entered by others");
    return QString();
}

// The value the program handed on to its commands in XDG_RUNTIME_DIR, as written by "env" into file.
QString runtimeFolderIn(const QString& file) {
    for (const QByteArray& line : ReadFile(file).split('\n'))
        if (line.startsWith("XDG_RUNTIME_DIR=")) return QFile::decodeName(line.mid(16));
    return QString();
}

void endHolders(const QString& ofFile) {
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ReadFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(QFile::encodeName(ofFile)))
            ::kill(pid.toInt(), SIGKILL);
}

} // namespace

class LocalUsers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void runtimeFolderIsTheUsersOwn_data();
    void runtimeFolderIsTheUsersOwn();
    void handOverFileNeverGoesThroughAFolderTakenMeanwhile();
    void oneWindowWhenTheSharedFolderIsTaken();
    void endprocessPassesOverAnotherUsersProcess();

private:
    // Leaves at the user's fallback runtime folder what another user would.
    bool take(Taken taken);

    std::unique_ptr<LocalUser> user_;  // the one the program runs for
    std::unique_ptr<LocalUser> other_; // the one who attacks
    QTemporaryDir shared_;             // folders of the other user's, reachable by everyone
};

void LocalUsers::initTestCase() {
    user_ = std::make_unique<LocalUser>(QStringLiteral("u"));
    if (!user_->problem().isEmpty()) QSKIP(qPrintable(user_->problem()));
    other_ = std::make_unique<LocalUser>(QStringLiteral("o"));
    if (!other_->problem().isEmpty()) QSKIP(qPrintable(other_->problem()));
    QVERIFY(shared_.isValid());
    QVERIFY(QFile::setPermissions(shared_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                      QFileDevice::ExeOther));
}

bool LocalUsers::take(Taken taken) {
    const QString name = user_->sharedRuntimeFolder();
    const QString theirs = shared_.filePath(QStringLiteral("theirs"));
    if (taken == Taken::Nothing) return true;
    if (taken == Taken::LinkToTheUsersPrivateFolder)
        return QFile::link(user_->home(), name) && other_->own(name); // the home folder is private to the user
    if (taken == Taken::FolderOfTheirs)
        return QDir().mkdir(name) &&
               QFile::setPermissions(name, QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther |
                                               QFileDevice::ExeOther) &&
               other_->own(name);
    // Everyone may write in their folder, so that the user's files can land there.
    return (QDir(theirs).exists() || QDir().mkdir(theirs)) && chmod(QFile::encodeName(theirs).constData(), 0777) == 0 &&
           other_->own(theirs) && QFile::link(theirs, name) && other_->own(name);
}

void LocalUsers::runtimeFolderIsTheUsersOwn_data() {
    QTest::addColumn<int>("taken");
    QTest::newRow("nothing there: the shared folder is made") << int(Taken::Nothing);
    QTest::newRow("their link to a private folder of the user") << int(Taken::LinkToTheUsersPrivateFolder);
    QTest::newRow("a folder of theirs") << int(Taken::FolderOfTheirs);
    QTest::newRow("their link to a folder of theirs") << int(Taken::LinkToAFolderOfTheirs);
}

// The folder the program takes is the one it hands on to the commands that scripts run.
void LocalUsers::runtimeFolderIsTheUsersOwn() {
    QFETCH(int, taken);
    QVERIFY(take(Taken(taken)));
    const QString envFile = user_->home() + QStringLiteral("/env.txt");
    const QString script = WriteFile(user_->home(), QStringLiteral("env.rvx"),
                                     QStringLiteral("cmd(\"env > '%1'\")\n").arg(envFile).toUtf8());
    QProcessEnvironment console = user_->environment();
    console.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess& run = user_->start(RENDAVOXIL_BINARY, {QStringLiteral("--console"), script}, console);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitCode(), 0);
    const QString folder = runtimeFolderIn(envFile);
    const QString problem = privacyProblem(folder, user_->uid());
    user_->clearSharedRuntimeFolder();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (Taken(taken) == Taken::Nothing)
        QCOMPARE(folder, user_->sharedRuntimeFolder());
    else
        QVERIFY2(folder != user_->sharedRuntimeFolder(), qPrintable(folder));
}

// The shared folder goes away while the program runs (a cleaner of /tmp, or the user) and another user puts a
// link to a folder of theirs in its place: the clipboard's text is handed over through a private folder.
void LocalUsers::handOverFileNeverGoesThroughAFolderTakenMeanwhile() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server");
    const QString removed = user_->home() + QStringLiteral("/removed");
    const QString script =
        WriteFile(user_->home(), QStringLiteral("clip.rvx"),
                  QStringLiteral("clipboard(\"the user's secret\")\ncmd(\"rm -r '%1' && touch '%2'\")\nmsleep(2000)\n")
                      .arg(user_->sharedRuntimeFolder(), removed)
                      .toUtf8());
    QProcess& run = user_->start(RENDAVOXIL_BINARY, {QStringLiteral("--console"), script});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(removed), 20000);
    QVERIFY(take(Taken::LinkToAFolderOfTheirs));
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.exitCode(), 0);
    QStringList files;
    QTRY_VERIFY_WITH_TIMEOUT(!(files = ClipboardHolderFiles()).isEmpty(), 10000);
    const QString file = files.first();
    const QString text = ClipboardText();
    const QString problem = privacyProblem(QFileInfo(file).absolutePath(), user_->uid());
    endHolders(file);
    user_->clearSharedRuntimeFolder();
    QVERIFY2(!file.startsWith(user_->sharedRuntimeFolder() + QLatin1Char('/')), qPrintable(file));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(text, QStringLiteral("the user's secret"));
}

// A folder of theirs at the shared folder's name does not switch the one-window rule off.
void LocalUsers::oneWindowWhenTheSharedFolderIsTaken() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X server");
    QVERIFY(take(Taken::FolderOfTheirs));
    QProcess& first = user_->start(RENDAVOXIL_BINARY, {});
    QTest::qWait(2500); // its window is up and holds the instance
    QVERIFY(first.state() == QProcess::Running);
    QProcess& second = user_->start(RENDAVOXIL_BINARY, {});
    const bool replaced = first.waitForFinished(10000);
    const bool secondRuns = second.state() == QProcess::Running;
    second.kill();
    second.waitForFinished(5000);
    user_->clearSharedRuntimeFolder();
    QVERIFY2(replaced, "two windows of the user run side by side");
    QVERIFY(secondRuns);
}

// Their process of the same name, listed first, neither shields the user's own nor is ended by the user's script.
void LocalUsers::endprocessPassesOverAnotherUsersProcess() {
    const QString program = shared_.filePath(QStringLiteral("rvxshield"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QVERIFY(
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    QProcess& theirs = other_->start(program, {QStringLiteral("60")});
    QProcess& mine = user_->start(program, {QStringLiteral("60")});
    QVERIFY(theirs.state() == QProcess::Running && mine.state() == QProcess::Running);
    if (theirs.processId() > mine.processId()) QSKIP("the process ids wrapped around: theirs is not listed first");
    const QString script =
        WriteFile(user_->home(), QStringLiteral("end.rvx"), "endprocess(\"rvxshield\")\nprintf(\"done\")\n");
    QProcessEnvironment console = user_->environment();
    console.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess& run = user_->start(RENDAVOXIL_BINARY, {QStringLiteral("--console"), script}, console);
    QVERIFY(run.waitForFinished(20000));
    QCOMPARE(run.readAllStandardOutput(), QByteArray("done\n"));
    QVERIFY2(mine.waitForFinished(5000), "the user's own process was not ended");
    QVERIFY2(theirs.state() == QProcess::Running, "another user's process was ended");
}

// Windows of its own: the program's windows must not take the focus from other tests.
RVX_TEST_MAIN_ON_PRIVATE_DESKTOP(LocalUsers)
#include "tst_localusers.moc"
