#include "scriptharness.h"

#include "exec/preparation.h"
#include "exec/threadruns.h"
#include "runtime/startupvalues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The desktop is declared before the thread, so it exists when it is passed here and outlives the
// thread.
ScriptHarness::ScriptHarness() : thread(std::make_unique<QInstructionThread>(desktop)) {
    thread->setStartDelay(0);
}

ScriptResult ScriptHarness::run(const QString& text) {
    ScriptResult result;
    QObject guard;
    QObject::connect(
        thread.get(), &QInstructionThread::Signal_Printf, &guard, [&] { result.printed += thread->takeOutput().lines; },
        Qt::DirectConnection);
    QObject::connect(
        thread.get(), &QInstructionThread::Signal_LineError, &guard,
        [&](const LineError& error) {
            result.lineErrors.append(error);
            result.errors.append(error.text());
        },
        Qt::DirectConnection);
    QObject::connect(
        thread.get(), &QInstructionThread::Signal_StepNum, &guard, [&](int n) { result.stepSignals.append(n); },
        Qt::DirectConnection);
    if (refreshSource)
        QObject::connect(
            thread.get(), &QInstructionThread::Signal_RefreshInstructions, &guard,
            [this](int runId) { RefreshRun(*thread, runId, refreshSource()); }, Qt::DirectConnection);
    thread->prepareRun(PrepareInstructions(text));
    thread->runHere();
    return result;
}

ConsoleResult RunConsole(const QString& scriptPath, const QStringList& extraArgs, int timeoutMs) {
    ProgramOptions options;
    options.arguments << QStringLiteral("--console") << extraArgs << scriptPath;
    return RunProgram(options, timeoutMs);
}

qint64 ResidentMegabytes(qint64 pid) {
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The kernel gives this value in kB: "VmRSS: 51200 kB" returns 51200 / 1024 = 50.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

QString WriteRepeatedFile(const QString& dir, const QString& name, const QByteArray& block, qint64 totalBytes) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || block.isEmpty()) return QString();
    // Only whole blocks are written: a block of 1000 bytes and a total of 2500 give a file of
    // 3000. An empty block is refused above, as it would never advance the count.
    for (qint64 written = 0; written < totalBytes; written += block.size())
        if (file.write(block) != block.size()) return QString();
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList PlainErrors(const ScriptResult& result) {
    return result.errors;
}

QStringList CallsOf(const platform::fake::FakePlatform& desktop) {
    QStringList list;
    for (const std::string& call : desktop.calls())
        list.append(QString::fromStdString(call));
    return list;
}

void UseProgramDirectory(const QString& dir, const QString& programPath, const QString& launchArgument) {
    StartupValues values;
    values.programPath = programPath;
    values.launchArgument = launchArgument;
    // Ends in a slash because file names are appended directly: "/tmp/a" gives
    // "/tmp/a/Rendavoxil.rvs" below.
    values.programDirectory = dir.endsWith('/') ? dir : dir + '/';
    values.settingsFilePath = values.programDirectory + QStringLiteral("Rendavoxil.rvs");
    values.shippedFolder = QFileInfo(QStringLiteral(RENDAVOXIL_BINARY)).absolutePath() + QStringLiteral("/Learn/");
    values.fileRunFlag = !launchArgument.isEmpty() && QFileInfo::exists(launchArgument) ? 1 : 0;
    setStartupValues(values);
}
