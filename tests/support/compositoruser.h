// Compositors refuse to run as root: the tests run them, and the programs that talk to them, as a user of the
// tests' own, made when missing, in a private runtime folder (0700) and a home of their own. Each program runs as
// that user through setpriv, which becomes the program: its process id is the program's own.
#pragma once

#include "support/programrun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

class CompositorUser {
public:
    // Makes the user when missing, and its folders; false, with the reason, when that cannot be done (not root).
    bool prepare(QString& why);

    QString runtimeFolder() const { return dir_.path() + QStringLiteral("/run"); }
    QString homeFolder() const { return dir_.path() + QStringLiteral("/home"); }
    // A folder the user may read and write, for scripts and pictures.
    QString workFolder() const { return dir_.path() + QStringLiteral("/work"); }

    // The environment of the user's programs: the runtime folder and home, and extra on top. Under the sanitizers
    // the leaks of Qt's Wayland platform are told by the library they come from, which only the slow unwinder
    // reaches through libwayland-client (tools/lsan.supp).
    QProcessEnvironment environment(const QProcessEnvironment& extra) const;
    // Starts program as the user.
    void start(QProcess& process, const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment) const;
    // The options that run program as the user, for RunProgram.
    ProgramOptions options(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment) const;
    // Runs program as the user and waits for it, at most timeoutMs.
    ConsoleResult run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      int timeoutMs = 60000) const;
    // Writes script into a file of its own in the work folder and runs the program with arguments and the file.
    ConsoleResult runScript(const QByteArray& script, const QProcessEnvironment& environment,
                            const QStringList& arguments = {"--console"});
    // Writes a file the user owns, in a folder of the user's that is made when missing (relative paths are in the
    // work folder), and returns its path; empty when it cannot be written.
    QString writeFile(const QString& path, const QByteArray& bytes) const;

private:
    QStringList asUser(const QString& program, const QStringList& arguments) const;
    QTemporaryDir dir_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    int scripts_ = 0;
};
