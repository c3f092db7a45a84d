/*
 * Sets up a system account for the tests and runs programs under it through setpriv. prepare() has
 * to succeed first: it fills in the user and group ids that the folders, the written files and the
 * setpriv arguments rely on, and until then both are 0, which is root. Callers build a variable
 * set with environment() and pass it to start(), run() or runScript(); the last two go through
 * options(), which turns it into changes against the test's own environment.
 */
#include "compositoruser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUser[] = "rvxwayland";

// mkpath also accepts an existing folder, whose owner and mode are then set anew. The explicit
// chmod makes the mode independent of the umask.
bool makeFolder(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkpath(path) && chown(name.constData(), uid, gid) == 0 && chmod(name.constData(), mode) == 0;
}

} // namespace

bool CompositorUser::prepare(QString& why) {
    if (geteuid() != 0) {
        why = QStringLiteral("making the compositor's user needs root");
        return false;
    }
    // The account outlives the test run, so useradd is needed only when the lookup finds nothing.
    if (!getpwnam(kUser)) {
        QProcess add;
        add.start(QStringLiteral("useradd"), {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", kUser});
        if (!add.waitForFinished(30000) || add.exitCode() != 0) {
            why = QStringLiteral("useradd failed: ") + QString::fromLocal8Bit(add.readAllStandardError());
            return false;
        }
    }
    // Looked up again, as the account may have just been made. The result points to storage that
    // later lookups may overwrite, so the ids are copied out.
    const passwd* user = getpwnam(kUser);
    if (!user || !dir_.isValid()) {
        why = QStringLiteral("no user %1 or temporary folder").arg(kUser);
        return false;
    }
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    // The temporary folder is root's own: the user may pass through it to its folders, and no further.
    chmod(QFile::encodeName(dir_.path()).constData(), 0711);
    // Runtime and home folders are closed to other users; the work folder can be read by all but
    // written only by its owner.
    if (!makeFolder(runtimeFolder(), uid_, gid_, 0700) || !makeFolder(homeFolder(), uid_, gid_, 0700) ||
        !makeFolder(workFolder(), uid_, gid_, 0755)) {
        why = QStringLiteral("cannot make the user's folders in %1").arg(dir_.path());
        return false;
    }
    return true;
}

QProcessEnvironment CompositorUser::environment(const QProcessEnvironment& extra) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Drops what would lead a program to the desktop the tests were started from.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XAUTHORITY", "RENDAVOXIL_PLATFORM",
                             "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    environment.insert(QStringLiteral("HOME"), homeFolder());
    environment.insert(QStringLiteral("USER"), QString::fromLatin1(kUser));
    UnwindSlowlyUnderSanitizers(environment);
    // Inserted last, so the caller's values win: a WAYLAND_DISPLAY in extra comes back although it
    // was removed above.
    environment.insert(extra);
    return environment;
}

// setpriv takes numeric ids here, and --clear-groups sheds root's supplementary groups. The "--"
// ends setpriv's own options, so a program argument such as "--console" is not taken for one of
// them.
QStringList CompositorUser::asUser(const QString& program, const QStringList& arguments) const {
    return QStringList{QStringLiteral("--reuid=%1").arg(uid_), QStringLiteral("--regid=%1").arg(gid_),
                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
           arguments;
}

void CompositorUser::start(QProcess& process, const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) const {
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workFolder());
    process.start(QStringLiteral("setpriv"), asUser(program, arguments));
}

ProgramOptions CompositorUser::options(const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& environment) const {
    ProgramOptions options;
    options.program = QStringLiteral("setpriv");
    options.arguments = asUser(program, arguments);
    options.workingDirectory = workFolder();
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    // A variable that the test has but the wanted set lacks must be unset by name; leaving it out
    // of the set ones would not remove it.
    for (const QString& name : own.keys())
        if (!environment.contains(name)) options.unset.append(name);
    for (const QString& name : environment.keys())
        options.environment.insert(name, environment.value(name));
    return options;
}

ConsoleResult CompositorUser::run(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, int timeoutMs) const {
    return RunProgram(options(program, arguments, environment), timeoutMs);
}

ConsoleResult CompositorUser::runScript(const QByteArray& script, const QProcessEnvironment& environment,
                                        const QStringList& arguments) {
    // The counter is raised before use, giving script1.rvx, script2.rvx and so on, so no script
    // overwrites an earlier one.
    const QString path = writeFile(QStringLiteral("script%1.rvx").arg(++scripts_), script);
    return run(QStringLiteral(RENDAVOXIL_BINARY), arguments + QStringList{path}, environment);
}

QString CompositorUser::writeFile(const QString& path, const QByteArray& bytes) const {
    // An absolute path passes through unchanged; a relative one lands in the work folder.
    const QString file = QDir(workFolder()).absoluteFilePath(path);
    const QString folder = QFileInfo(file).absolutePath();
    // Only a missing folder is made and handed to the user; an existing one keeps its owner and
    // mode.
    if (!QDir(folder).exists() && !makeFolder(folder, uid_, gid_, 0755)) return QString();
    QFile out(file);
    // A short write counts as a failure, just like a file that does not open.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return QString();
    out.close();
    // The file was created by root, so the path is returned only once it belongs to the user.
    return chown(QFile::encodeName(file).constData(), uid_, gid_) == 0 ? file : QString();
}
