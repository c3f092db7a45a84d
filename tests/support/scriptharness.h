// Runs script text in-process on the recording platform and keeps what the run emitted.
#pragma once

#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"
#include "support/programrun.h"

#include <QStringList>
#include <functional>
#include <memory>

struct ScriptResult {
    QStringList printed;           // printf lines
    QStringList errors;            // line errors as the language words them, in order
    QVector<LineError> lineErrors; // the same as the run sent them
    QList<int> stepSignals;
};

class ScriptHarness {
public:
    ScriptHarness();

    platform::fake::FakePlatform desktop;
    std::unique_ptr<QInstructionThread> thread;

    // When set, refresh rebuilds the running list from this text at once, as the window does from its
    // editor; unset, refresh goes unanswered.
    std::function<QString()> refreshSource;

    // Prepares text, runs it to its end on the calling thread (no start delay) and collects the signals.
    ScriptResult run(const QString& text);
};

// Start-up values for a program whose directory is dir (settings file included), with the guide and the
// examples of the built program; a launch argument that names an existing file makes it a file run.
void UseProgramDirectory(const QString& dir, const QString& programPath = QString(),
                         const QString& launchArgument = QString());

// The recording platform's calls as texts, in order.
QStringList CallsOf(const platform::fake::FakePlatform& desktop);

// The program binary with --console on a script file.
ConsoleResult RunConsole(const QString& scriptPath, const QStringList& extraArgs = {}, int timeoutMs = 60000);
// Resident memory of a process (0: this one), in MB; -1 when it cannot be read.
qint64 ResidentMegabytes(qint64 pid = 0);

// Writes bytes to a file in dir (name may hold folders, which are made) and returns its path.
QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes);
// Writes block again and again to a file in dir until it holds at least totalBytes; returns its path, or an
// empty text when the file could not be written.
QString WriteRepeatedFile(const QString& dir, const QString& name, const QByteArray& block, qint64 totalBytes);
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString& path);
// The run's line errors as the language words them, in order.
QStringList PlainErrors(const ScriptResult& result);
