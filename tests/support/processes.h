// Processes of the machine, found by their command lines: an office started by a run is told apart by the
// profile folder in its own.
#pragma once

#include <QList>
#include <QString>

// Processes whose command line mentions marker, except this one and the program binary itself (whose script
// may lie in the same folder).
QList<qint64> ProcessesMentioning(const QString& marker);

// Sends signal to each of them.
void SignalAll(const QList<qint64>& pids, int signal);

// A command line that sleeps for half a minute, and the duration it gives, which no other process of the machine
// shows: the processes that mention it are those of this command (the shell and the sleep).
struct SleepCommand {
    QString duration;
    QString line() const { return QStringLiteral("sleep ") + duration; }
};
SleepCommand UniqueSleepCommand();
