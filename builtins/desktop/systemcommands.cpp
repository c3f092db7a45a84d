#include "systemcommands.h"

#include "expr/stringexpression.h"
#include "platform/platform.h"
#include "runtime/desktopreach.h"
#include "runtime/runcontext.h"

#include <QRegularExpression>
#include <memory>

namespace {
constexpr int kClipboardPauseMs = 50; // lets the window set the clipboard before a following paste
}

namespace {
// The statement's one argument as text; false when its evaluation failed (the statement then does nothing).
bool textArgument(RunContext& context, const StatementMatch& statement, QString& value) {
    const ArgumentCheck check(context);
    value = EvalStringExpression(context, statement.cap(1).trimmed());
    return !check.failed();
}
} // namespace

// The output pane is the program's own: a failed argument is still printed as its fallback value.
void HandlePrintf(RunContext& context, const StatementMatch& statement) {
    context.emitter.printText(EvalStringExpression(context, statement.cap(1).trimmed()));
}

void HandleClipboard(RunContext& context, const StatementMatch& statement) {
    QString text;
    if (!textArgument(context, statement, text)) return;
    // A desktop clipboard of the platform's own is set from here, in order with the statements that read it;
    // the toolkit's belongs to the window.
    platform::Clipboard& desktopClipboard = context.desktop.clipboard();
    if (desktopClipboard.throughToolkit())
        context.emitter.clipboardSetText(text);
    else if (!DesktopReached(context, desktopClipboard.setClipboardText(text.toStdString()), statement.text))
        return;
    context.pause(kClipboardPauseMs);
}

QUrl HttpOpenTarget(const QString& target) {
    static const QRegularExpression address(QStringLiteral(R"(\A(?:[a-zA-Z][a-zA-Z0-9+.-]+://|mailto:)\S)"));
    if (address.match(target).hasMatch()) return QUrl(target);
    QString path = target;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QUrl::fromLocalFile(path);
}

void HandleHttpOpen(RunContext& context, const StatementMatch& statement) {
    QString target;
    if (!textArgument(context, statement, target)) return;
    const QUrl url = HttpOpenTarget(target.trimmed());
    // Whether it opened is not reported; a desktop that cannot open anything says so.
    DesktopReached(context, context.desktop.opener().openExternally(url.toEncoded().toStdString()), statement.text);
}

void HandleShutdown(RunContext& context, const StatementMatch& statement) {
    QString arguments;
    if (!textArgument(context, statement, arguments)) return;
    // Without arguments the Linux program would power off; the Windows one only prints its usage.
    if (arguments.trimmed().isEmpty()) return;
    // The platform layer speaks UTF-8.
    DesktopReached(context, context.desktop.processes().startShutdown(arguments.toStdString()), statement.text);
}

void HandleCmd(RunContext& context, const StatementMatch& statement) {
    QString commandLine;
    if (!textArgument(context, statement, commandLine)) return;
    // UTF-8 to the platform; a command that cannot be started is ignored, as its exit code is.
    const std::unique_ptr<platform::RunningCommand> command =
        context.desktop.processes().startCommand(commandLine.toStdString());
    if (!command) return;
    // A stop request ends the wait, not the command: it may be a program the user works in.
    int exitCode = 0;
    context.waitUntil([&] { return command->finished(exitCode); }, -1);
}

void HandleEndProcess(RunContext& context, const StatementMatch& statement) {
    QString name;
    if (!textArgument(context, statement, name)) return;
    // Never the program itself: ending the running instance would lose its run and the window's text.
    context.desktop.processes().terminateProcessByName(name.toStdString(), true);
}

// clang-format off
constexpr StatementForm kPrintfStatement = StatementForm("printf").startsWith("printf(")
    .pattern(R"(^printf\((.*)\)$)").handledBy(HandlePrintf).colour(HighlightRun::Command, 4, "printf");
constexpr StatementForm kClipboardStatement = StatementForm("clipboard").startsWith("clipboard(")
    .pattern(R"(^clipboard\((.*)\)$)").handledBy(HandleClipboard).colour(HighlightRun::Command, 19, "clipboard");
constexpr StatementForm kHttpOpenStatement = StatementForm("httpopen").startsWith("httpopen(")
    .pattern(R"(^httpopen\((.+)\)$)").handledBy(HandleHttpOpen).colour(HighlightRun::Command, 1, "httpopen");
constexpr StatementForm kShutdownStatement = StatementForm("shutdown").startsWith("shutdown(")
    .pattern(R"(^shutdown\((.+)\)$)").handledBy(HandleShutdown).colour(HighlightRun::Command, 26, "shutdown");
constexpr StatementForm kCmdStatement = StatementForm("cmd").startsWith("cmd(")
    .pattern(R"(^cmd\((.+)\)$)").handledBy(HandleCmd).colour(HighlightRun::Command, 7, "cmd");
constexpr StatementForm kEndProcessStatement = StatementForm("endprocess").startsWith("endprocess(")
    .pattern(R"(^endprocess\((.+)\)$)").handledBy(HandleEndProcess).colour(HighlightRun::Command, 5, "endprocess");
// clang-format on
