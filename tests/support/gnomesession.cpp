#include "gnomesession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <signal.h>
#include <sys/stat.h>

namespace {

// The parent of every process, from /proc.
QMap<qint64, qint64> parents() {
    QMap<qint64, qint64> parentOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1) parentOf.insert(pid, fields[1].toLongLong());
    }
    return parentOf;
}

// Whether the process's environment names the runtime folder: the session's programs, also those that left
// their parents (a clipboard holder).
bool runsIn(qint64 pid, const QByteArray& runtimeFolder) {
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    return environ.open(QIODevice::ReadOnly) &&
           environ.readAll().split('\0').contains("XDG_RUNTIME_DIR=" + runtimeFolder);
}

bool alive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z "); // a zombie has ended
}

} // namespace

GnomeSession::~GnomeSession() {
    stop();
}

QProcessEnvironment GnomeSession::environment(const QProcessEnvironment& extra) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Nothing of the test's own desktop: the session's programs see GNOME only.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "SWAYSOCK", "RENDAVOXIL_PLATFORM",
                             "QT_QPA_PLATFORM", "DBUS_SYSTEM_BUS_ADDRESS", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
    environment.insert("HOME", homeFolder());
    environment.insert("XDG_SESSION_TYPE", "wayland");
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    environment.insert("WAYLAND_DISPLAY", "wayland-0");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus());
    environment.insert("RENDAVOXIL_HOME", homeFolder() + QStringLiteral("/Rendavoxil"));
    // Nobody watches this session to answer the portal's question: input through mutter's own interface.
    environment.insert("RENDAVOXIL_GNOME_INPUT", "mutter");
    UnwindSlowlyUnderSanitizers(environment);
    environment.insert(extra);
    return environment;
}

ProgramOptions GnomeSession::options(const QString& program, const QStringList& arguments,
                                     const QProcessEnvironment& extra) const {
    ProgramOptions options;
    options.program = program;
    options.arguments = arguments;
    options.workingDirectory = workFolder();
    const QProcessEnvironment wanted = environment(extra);
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
        if (!wanted.contains(name)) options.unset.append(name);
    for (const QString& name : wanted.keys())
        options.environment.insert(name, wanted.value(name));
    return options;
}

QProcess& GnomeSession::launch(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra) {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess& process = *processes_.back();
    process.setProcessEnvironment(environment(extra));
    process.setWorkingDirectory(workFolder());
    // Into a file: a pipe nobody reads while the test waits for something else would hold the program.
    const QString log = logFile(QFileInfo(program).fileName());
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    process.start(program, arguments);
    process.waitForStarted(5000);
    return process;
}

QString GnomeSession::logFile(const QString& name) const {
    return dir_.path() + QLatin1Char('/') + name + QStringLiteral(".log");
}

bool GnomeSession::waitForSocket(const QString& name, int timeoutMs) const {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(runtimeFolder() + QLatin1Char('/') + name)) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(50);
    }
    return true;
}

bool GnomeSession::start(QString& why) {
    if (!dir_.isValid() || !QDir().mkpath(runtimeFolder()) || !QDir().mkpath(homeFolder()) ||
        !QDir().mkpath(workFolder()) || chmod(QFile::encodeName(runtimeFolder()).constData(), 0700) != 0) {
        why = QStringLiteral("cannot make the session's folders");
        return false;
    }
    const QString dbus = QStringLiteral("dbus-daemon");
    launch(dbus, {"--session", "--nofork", "--address=unix:path=" + runtimeFolder() + "/system-bus"});
    launch(dbus, {"--session", "--nofork", "--address=" + sessionBus()});
    if (!waitForSocket("bus", 5000) || !waitForSocket("system-bus", 5000)) {
        why = QStringLiteral("the session's buses did not start");
        return false;
    }
    // The program installs its extension as its users do, before the shell that loads it starts.
    const ConsoleResult installed = RunProgram(options(RENDAVOXIL_BINARY, {"--gnome-extension"}), 30000);
    extensionReport_ = installed.out + installed.err;
    if (installed.exitCode != 0) {
        why = QStringLiteral("--gnome-extension failed: ") + extensionReport_;
        return false;
    }
    // Nothing of the shell's own over the windows: a session without a display manager would announce that it
    // cannot lock the screen.
    for (const QStringList& setting : {QStringList{"org.gnome.desktop.notifications", "show-banners", "false"},
                                       QStringList{"org.gnome.desktop.screensaver", "lock-enabled", "false"},
                                       QStringList{"org.gnome.desktop.session", "idle-delay", "uint32 0"}})
        if (RunProgram(options("gsettings", QStringList{"set"} + setting), 30000).exitCode != 0) {
            why = QStringLiteral("gsettings set %1 failed").arg(setting.join(' '));
            return false;
        }
    QProcessEnvironment system;
    system.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + runtimeFolder() + "/system-bus");
    shell_ = &launch("gnome-shell", {"--headless", "--wayland", "--no-x11", "--virtual-monitor", "1920x1080"}, system);
    launch("pipewire", {});
    launch("wireplumber", {});
    if (!waitForSocket("wayland-0", 20000) || !waitForSocket("pipewire-0", 10000)) {
        why = QStringLiteral("GNOME Shell or PipeWire did not start: ") + shellLog();
        return false;
    }
    // Ready once the extension answers on the session's bus.
    QDBusConnection bus = QDBusConnection::connectToBus(sessionBus(), QStringLiteral("rvx-gnome-session"));
    QElapsedTimer waited;
    waited.start();
    bool answered = false;
    while (!answered && waited.elapsed() < 20000 && shellRuns()) {
        QDBusMessage version = QDBusMessage::createMethodCall("org.rendavoxil.Shell", "/org/rendavoxil/Shell",
                                                              "org.freedesktop.DBus.Properties", "Get");
        version.setArguments({"org.rendavoxil.Shell", "Version"});
        answered = bus.call(version, QDBus::Block, 1000).type() == QDBusMessage::ReplyMessage;
        if (!answered) QThread::msleep(100);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("rvx-gnome-session"));
    if (!answered) why = QStringLiteral("the program's GNOME Shell extension did not start: ") + shellLog();
    return answered;
}

bool GnomeSession::shellRuns() const {
    if (!shell_) return false;
    shell_->waitForFinished(0); // takes notice of an end that no event loop has seen yet
    return shell_->state() == QProcess::Running;
}

QString GnomeSession::shellLog() const {
    QFile log(logFile("gnome-shell"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(4000)) : QString();
}

void GnomeSession::stop() {
    if (processes_.empty()) return;
    // What the session's processes started (the services its buses start, the shell's helpers), and whatever
    // else still runs in its runtime folder, found before the processes that started them go.
    const QMap<qint64, qint64> parentOf = parents();
    QSet<qint64> ours;
    for (const auto& process : processes_)
        if (process->state() != QProcess::NotRunning) ours.insert(process->processId());
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
            if (ours.contains(it.value()) && !ours.contains(it.key())) {
                ours.insert(it.key());
                grew = true;
            }
    }
    const QByteArray runtime = QFile::encodeName(runtimeFolder());
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it)
        if (!ours.contains(it.key()) && runsIn(it.key(), runtime)) ours.insert(it.key());
    for (qint64 pid : ours)
        kill(static_cast<pid_t>(pid), SIGTERM);
    QElapsedTimer waited;
    waited.start();
    for (qint64 pid : ours)
        while (alive(pid) && waited.elapsed() < 3000)
            QThread::msleep(20);
    for (qint64 pid : ours)
        if (alive(pid)) kill(static_cast<pid_t>(pid), SIGKILL);
    for (const auto& process : processes_)
        process->waitForFinished(3000);
    processes_.clear();
    shell_ = nullptr;
}
