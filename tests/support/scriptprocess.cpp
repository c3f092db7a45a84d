#include "scriptprocess.h"

#include "scriptharness.h"

#include <QDir>
#include <QProcessEnvironment>

ScriptProcess::ScriptProcess(const QString& folder, const QString& script, const QMap<QString, QString>& environment)
    : folder_(folder) {
    QDir().mkpath(folder + "/tmp");
    WriteFile(folder, "script.rvx", script.toUtf8());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", folder + "/tmp");
    env.insert("RENDAVOXIL_HOME", folder);
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(folder);
    process_.start(QStringLiteral(RENDAVOXIL_BINARY), {"--console", folder + "/script.rvx"});
    timer_.start();
}

ScriptProcess::~ScriptProcess() {
    process_.kill();
    process_.waitForFinished();
}

bool ScriptProcess::waitForLine(const QString& line, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        out_ += QString::fromUtf8(process_.readAllStandardOutput());
        if (out_.split('\n').contains(line)) return true;
        if (timer.elapsed() > milliseconds || process_.state() == QProcess::NotRunning) return false;
        process_.waitForReadyRead(50);
    }
}

bool ScriptProcess::finish(int milliseconds) {
    const bool finished = process_.waitForFinished(milliseconds);
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    err_ += QString::fromUtf8(process_.readAllStandardError());
    return finished;
}
