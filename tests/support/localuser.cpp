/*
 * Adds a throwaway system user, runs programs under its ids and takes everything down again in the
 * destructor. The constructor stops at the first step that fails and leaves the reason in
 * problem_, so the ids and the home folder count only while that is empty. Programs are started by
 * root through setpriv, with an environment built for the user and the home folder as working
 * directory. The destructor ends those processes before it removes the user.
 */
#include "localuser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {

// useradd and userdel wait for the password file's lock, which other tests may hold for a moment.
int runAdministration(const QString& program, const QStringList& arguments) {
    // Stays -1 unless a run ends normally, so a command that crashed or never finished counts as
    // failed.
    int code = -1;
    for (int attempt = 0; attempt < 20 && code != 0; ++attempt) {
        if (attempt > 0) QThread::msleep(250);
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            continue;
        }
        code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Only an error text that mentions the lock is worth another try; a refusal such as a name
        // already taken would come back the same. Twenty attempts with 250 ms between them give
        // the lock's holder at least 4.75 seconds.
        if (code != 0 && !process.readAllStandardError().contains("lock")) break;
    }
    return code;
}

// What is at the path, without following a symbolic link there: removing through it would empty its target.
void removeEntry(const QString& path) {
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

} // namespace

LocalUser::LocalUser(const QString& role)
    : name_(QStringLiteral("rvx%1%2").arg(role).arg(QCoreApplication::applicationPid())) {
    if (geteuid() != 0) {
        problem_ = QStringLiteral("needs root to add a second local user");
        return;
    }
    if (!folder_.isValid()) {
        problem_ = QStringLiteral("no temporary folder");
        return;
    }
    // The folder above the home folder lets every user pass, as /home does.
    QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
    home_ = folder_.filePath(QStringLiteral("home"));
    if (runAdministration(QStringLiteral("useradd"), {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
                                                      home_, QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                                                      QStringLiteral("--user-group"), name_}) != 0) {
        problem_ = QStringLiteral("useradd could not add the user %1").arg(name_);
        return;
    }
    // Set as soon as useradd succeeds, before the steps that can still fail, so the destructor
    // removes a user whose setup stopped halfway.
    added_ = true;
    const passwd* entry = getpwnam(name_.toUtf8().constData());
    if (!entry) {
        problem_ = QStringLiteral("the user %1 was added but is not known").arg(name_);
        return;
    }
    // Copied at once, since getpwnam returns storage that a later lookup may overwrite.
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
    // A user id can be one that a removed user had: nothing of that user may count as this one's.
    clearSharedRuntimeFolder();
    // useradd was told not to create the home folder, so root makes it here, closes it to others
    // and then hands it over.
    QDir().mkpath(home_);
    QFile::setPermissions(home_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!own(home_)) problem_ = QStringLiteral("the home folder could not be given to %1").arg(name_);
}

LocalUser::~LocalUser() {
    // The processes go first because userdel refuses a user that is still running some.
    for (auto& process : started_) {
        if (process->state() == QProcess::NotRunning) continue;
        process->kill();
        process->waitForFinished(5000);
    }
    // Without this a user that useradd refused to add, because the name existed, would be deleted
    // here.
    if (!added_) return;
    runAdministration(QStringLiteral("userdel"), {name_});
    // uid_ is still 0 when the new user could not be looked up, and the folder's name would then
    // be that of root.
    if (uid_ != 0) clearSharedRuntimeFolder();
}

void LocalUser::clearSharedRuntimeFolder() const {
    removeEntry(sharedRuntimeFolder());
}

QString LocalUser::sharedRuntimeFolder() const {
    return QStringLiteral("/tmp/runtime-%1").arg(uid_);
}

QProcessEnvironment LocalUser::environment() const {
    // Begins empty rather than as a copy, so nothing of root's session reaches the user except the
    // names listed below.
    QProcessEnvironment environment;
    const QProcessEnvironment given = QProcessEnvironment::systemEnvironment();
    // What the test runs under: the display, the language, and the sanitizers' options in a sanitizer build.
    for (const QString& kept :
         {QStringLiteral("PATH"), QStringLiteral("DISPLAY"), QStringLiteral("LANG"), QStringLiteral("LC_ALL"),
          QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("ASAN_OPTIONS"),
          QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")})
        if (given.contains(kept)) environment.insert(kept, given.value(kept));
    environment.insert(QStringLiteral("HOME"), home_);
    environment.insert(QStringLiteral("USER"), name_);
    environment.insert(QStringLiteral("LOGNAME"), name_);
    environment.insert(QStringLiteral("RENDAVOXIL_HOME"), home_ + QStringLiteral("/program"));
    return environment;
}

QProcess& LocalUser::start(const QString& program, const QStringList& arguments) {
    return start(program, arguments, environment());
}

QProcess& LocalUser::start(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) {
    // The vector holds pointers, so a reference returned earlier stays valid when a later start
    // makes it grow.
    started_.push_back(std::make_unique<QProcess>());
    QProcess& process = *started_.back();
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home_);
    // setpriv changes the ids and then replaces itself with the program, so the process id held
    // here is the program's own and killing it hits the program. Clearing the groups drops root's
    // supplementary ones.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(uid_), QStringLiteral("--regid=%1").arg(gid_),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                      arguments);
    // This waits for setpriv only; a program that setpriv cannot run shows as an early exit with
    // an error code.
    process.waitForStarted(10000);
    return process;
}

bool LocalUser::own(const QString& path) const {
    // lchown changes a symbolic link itself, not its target. A folder's contents keep their owner
    // and need calls of their own.
    return lchown(QFile::encodeName(path).constData(), uid_, gid_) == 0;
}
