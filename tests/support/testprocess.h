// A process of a test that talks to a desktop (a compositor, a window that logs what it receives, a tool that
// holds the clipboard): stopped when it goes out of scope, by its process id, and its output read line by line.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class TestProcess {
public:
    ~TestProcess() { stop(); }
    QProcess& process() { return process_; }
    // SIGTERM, then SIGKILL when it does not end within three seconds.
    void stop();
    QStringList lines();
    bool waitForLine(const QString& line, int timeoutMs = 10000);
    // The key and button lines received since the last call.
    QStringList takeInput();

private:
    QProcess process_;
    QByteArray output_;
    int taken_ = 0;
};
