// The office program as a child process: started from the thread that owns it, in a process group of its
// own, and killed by the system when that thread or this program ends, however it ends.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

class OfficeProcess {
public:
    OfficeProcess() = default;
    ~OfficeProcess(); // kills what still runs
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts program with arguments, its standard streams on /dev/null, and with the program's environment where
    // environment ("NAME=value" entries) adds or replaces variables. The calling thread is the parent: when it
    // ends, the office is killed. False when the program could not be started.
    bool start(const QString& program, const QStringList& arguments, const QStringList& environment = {});

    // True while the process runs; once it has ended, exitCode() tells how (-1: killed by a signal).
    bool running();
    int exitCode() const { return exitCode_; }
    pid_t pid() const { return pid_; }

    // Kills the process and its group, and collects it.
    void kill();

private:
    pid_t pid_ = -1;
    bool collected_ = true;
    int exitCode_ = -1;
};
