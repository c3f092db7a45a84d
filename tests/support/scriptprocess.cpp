#include "scriptprocess.h"

#include "scriptharness.h"

#include <QDir>

ScriptProcess::ScriptProcess(const QString& folder, const QString& script, const QMap<QString, QString>& environment)
    : folder_(folder) {
    QDir().mkpath(folder + "/tmp");
    ProgramOptions options;
    options.arguments = QStringList{"--console", WriteFile(folder, "script.rvx", ScriptFileBytes(script))};
    options.environment = environment;
    options.environment.insert("TMPDIR", folder + "/tmp");
    options.environment.insert("RENDAVOXIL_HOME", folder);
    options.workingDirectory = folder;
    run_ = std::make_unique<ProgramRun>(options);
    timer_.start();
}

bool ScriptProcess::waitForLine(const QString& line, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        seen_ += QString::fromUtf8(process().readAllStandardOutput()).remove(QLatin1Char('\r'));
        if (seen_.split('\n').contains(line)) return true;
        if (timer.elapsed() > milliseconds || process().state() == QProcess::NotRunning) return false;
        process().waitForReadyRead(50);
    }
}

ConsoleResult ScriptProcess::finish(int milliseconds) {
    ConsoleResult result = run_->finish(milliseconds);
    result.out.prepend(seen_);
    seen_.clear();
    return result;
}
