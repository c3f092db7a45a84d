// A process that a test starts (a compositor, a window, a tool): stopped by its process id when it goes out of
// scope, and its standard output read line by line.
#pragma once

#include <QProcess>
#include <QStringList>

class TestProcess {
public:
    ~TestProcess() { stop(); }
    QProcess& process() { return process_; }
    // SIGTERM, then SIGKILL when it has not ended within 3 s.
    void stop();
    // The whole lines written so far: the last one may still be on its way.
    QStringList lines();
    // Whether the line comes within timeoutMs, while the process runs.
    bool waitForLine(const QString& line, int timeoutMs = 10000);
    // The key and button lines received since the last call.
    QStringList takeInput();

private:
    QProcess process_;
    QByteArray output_;
    int taken_ = 0;
};
