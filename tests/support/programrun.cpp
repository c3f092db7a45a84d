/*
 * Runs the program under test, natively or through Wine, and collects its output and exit code.
 * The constructor settles the environment and starts the process; finish() waits for it and turns
 * the output into text with plain line ends. The Windows case is decided once, at the start, and
 * steers both halves. The remaining functions prepare scripts, paths and options for a run or take
 * its error output apart.
 */
#include "programrun.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

QByteArray ScriptFileBytes(const QString& text) {
    return WindowsProgram().used() ? QTextCodec::codecForName("GBK")->fromUnicode(text) : text.toUtf8();
}

QString WinePath(const QString& path) {
    return QStringLiteral("Z:") + QFileInfo(path).absoluteFilePath().replace('/', '\\');
}

ProgramRun::ProgramRun(const ProgramOptions& options) : process_(std::make_unique<QProcess>()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    // Removal comes after the additions, so a name in both lists ends up unset.
    for (const QString& name : options.unset)
        environment.remove(name);
    const WindowsProgram windows;
    // A program named in the options is started directly, even when the tests otherwise use the
    // Windows build.
    windows_ = options.program.isEmpty() && windows.used();
    if (windows_ && !options.environment.contains(QStringLiteral("LC_ALL")))
        environment.insert(QStringLiteral("LC_ALL"), QLatin1String(WindowsProgram::kLocale));
    process_->setProcessEnvironment(environment);
    if (!options.workingDirectory.isEmpty()) process_->setWorkingDirectory(options.workingDirectory);
    if (!options.standardInputFile.isEmpty()) process_->setStandardInputFile(options.standardInputFile);
    if (windows_) {
        process_->start(windows.wine, QStringList{windows.program} + options.arguments);
    } else {
        process_->start(options.program.isEmpty() ? QStringLiteral(RENDAVOXIL_BINARY) : options.program,
                        options.arguments);
    }
    if (!options.standardInput.isEmpty() && process_->waitForStarted()) process_->write(options.standardInput);
    // Closing the channel gives the program an end of input once the written bytes are through;
    // otherwise one that reads to the end would wait until the timeout.
    if (options.standardInputFile.isEmpty()) process_->closeWriteChannel();
}

ProgramRun::~ProgramRun() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished();
    }
}

ConsoleResult ProgramRun::finish(int timeoutMs) {
    ConsoleResult result;
    if (!process_->waitForFinished(timeoutMs)) {
        // The second wait lets the killed process end, so the output it had written up to then can
        // still be read below.
        process_->kill();
        process_->waitForFinished();
        result.timedOut = true;
    } else if (process_->exitStatus() == QProcess::NormalExit) {
        result.exitCode = process_->exitCode();
    }
    // The raw bytes are kept as they came; only the text forms get their line ends changed.
    result.outBytes = process_->readAllStandardOutput();
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(process_->readAllStandardError());
    if (windows_) {
        result.out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        result.err.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    if (result.timedOut) result.err += QStringLiteral("timed out");
    return result;
}

ConsoleResult RunProgram(const ProgramOptions& options, int timeoutMs) {
    return ProgramRun(options).finish(timeoutMs);
}

void UnwindSlowlyUnderSanitizers(QProcessEnvironment& environment) {
    QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // The inherited options are taken over first, because a value put into this environment
    // replaces the inherited one when the run starts. With detect_leaks=1 inherited, the result is
    // detect_leaks=1:fast_unwind_on_malloc=0. With no options in either place nothing is added.
    if (sanitizer.isEmpty()) sanitizer = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty() && !sanitizer.contains(QLatin1String("fast_unwind_on_malloc")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":fast_unwind_on_malloc=0"));
}

QStringList ConsoleErrorTexts(const QString& err, const QString& scriptPath, int* line) {
    // The lookahead requires the message after the place but leaves it out of the match, so
    // cutting the match off keeps the message whole.
    static const QRegularExpression place(QStringLiteral("^(.*?):(\\d+): (?=第\\d+行有误)"));
    const QString fileName = QFileInfo(scriptPath).fileName();
    if (line) *line = -1;
    QString all = err;
    // Without this the final line end would yield an extra empty text.
    if (all.endsWith('\n')) all.chop(1);
    QStringList texts;
    for (QString text : all.isEmpty() ? QStringList() : all.split('\n')) {
        if (text.endsWith('\r')) text.chop(1); // the Windows program's line ends, when not read as LF already
        const QRegularExpressionMatch m = place.match(text);
        // Only the file name is compared, so a Wine path matches as well. For a script a.rvx,
        // "/tmp/a.rvx:3: 第3行有误" sets line to 3 and leaves "第3行有误". Lines without such a place are
        // kept unchanged.
        if (m.hasMatch() && m.captured(1).endsWith(fileName)) {
            // The first place found wins; line stays -1 when there is none.
            if (line && *line < 0) *line = m.captured(2).toInt();
            text = text.mid(m.capturedLength(0));
        }
        texts.append(text);
    }
    return texts;
}
