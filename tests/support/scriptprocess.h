// The program run with --console on a script, in a folder of its own (its working folder, its TMPDIR and
// RENDAVOXIL_HOME), with its output read as it comes: for tests that act while the script runs.
#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>

class ScriptProcess {
public:
    ScriptProcess(const QString& folder, const QString& script, const QMap<QString, QString>& environment = {});
    ~ScriptProcess(); // kills the program if it still runs

    // Where the program's spreadsheet offices keep their profiles: the text in their command lines that
    // tells them from other programs' offices.
    QString marker() const { return folder_ + "/tmp/rendavoxil-office-"; }
    QProcess& process() { return process_; }
    qint64 elapsed() const { return timer_.elapsed(); }

    // Waits until the program printed line (a whole line); false when it ended or the time ran out first.
    bool waitForLine(const QString& line, int milliseconds = 60000);
    bool finish(int milliseconds = 60000);
    int exitCode() const { return process_.exitCode(); }
    QString out() const { return out_; }
    QString err() const { return err_; }

private:
    QString folder_;
    QProcess process_;
    QElapsedTimer timer_;
    QString out_;
    QString err_;
};
