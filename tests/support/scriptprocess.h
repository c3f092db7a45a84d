// The program run with --console on a script, in a folder of its own (its working folder, its TMPDIR and
// RENDAVOXIL_HOME), with its output read as it comes: for tests that act while the script runs.
#pragma once

#include "support/programrun.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <memory>

class ScriptProcess {
public:
    ScriptProcess(const QString& folder, const QString& script, const QMap<QString, QString>& environment = {});

    // Where the program's spreadsheet offices keep their profiles: the text in their command lines that
    // tells them from other programs' offices.
    QString marker() const { return folder_ + "/tmp/rendavoxil-office-"; }
    QProcess& process() { return run_->process(); }
    qint64 elapsed() const { return timer_.elapsed(); }

    // Waits until the program printed line (a whole line); false when it ended or the time ran out first.
    bool waitForLine(const QString& line, int milliseconds = 60000);
    // Waits for the end (past the limit the program is killed): its exit code and all it printed.
    ConsoleResult finish(int milliseconds = 60000);

private:
    QString folder_;
    std::unique_ptr<ProgramRun> run_;
    QElapsedTimer timer_;
    QString seen_; // standard output read so far
};
