// A headless GNOME session for the tests of the GNOME desktop: a private system bus (GNOME Shell will not start
// without one) and session bus, GNOME Shell on one virtual monitor, PipeWire and WirePlumber, all in a private
// runtime folder (0700) and home, with the program's shell extension installed and switched on by the program
// itself. GNOME runs as root, so no user of its own is needed. Everything is stopped by process id: what it
// started, what those started (the services the buses start), and what still runs in its runtime folder.
#pragma once

#include "support/programrun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class GnomeSession {
public:
    GnomeSession() = default;
    ~GnomeSession();
    GnomeSession(const GnomeSession&) = delete;
    GnomeSession& operator=(const GnomeSession&) = delete;

    // Starts it and waits until the shell's extension answers; false, with the reason, when it cannot.
    bool start(QString& why);
    void stop();
    // Whether GNOME Shell still runs (it is checked before a test blames the program).
    bool shellRuns() const;
    QString shellLog() const;

    QString runtimeFolder() const { return dir_.path() + QStringLiteral("/run"); }
    QString homeFolder() const { return dir_.path() + QStringLiteral("/home"); }
    // A folder for scripts and pictures.
    QString workFolder() const { return dir_.path() + QStringLiteral("/work"); }
    QString sessionBus() const { return QStringLiteral("unix:path=") + runtimeFolder() + QStringLiteral("/bus"); }
    // What "rendavoxil --gnome-extension" said when the session was made.
    QString extensionReport() const { return extensionReport_; }

    // The environment of the session's programs (the program's folder in the home), with extra on top.
    QProcessEnvironment environment(const QProcessEnvironment& extra = QProcessEnvironment()) const;
    ProgramOptions options(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& extra = QProcessEnvironment()) const;
    // Starts a program of the session (kept until stop()); its output goes to a log file of the session's.
    QProcess& launch(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& extra = QProcessEnvironment());

private:
    bool waitForSocket(const QString& name, int timeoutMs) const;
    QString logFile(const QString& name) const;

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_; // in the order started
    QProcess* shell_ = nullptr;
    QString extensionReport_;
};
