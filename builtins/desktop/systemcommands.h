// Statements that reach outside the script: print, clipboard, open, shutdown, commands, processes.
// Each evaluates its argument and makes one call to the window or the platform; none returns a value.
#pragma once

#include "runtime/languageelements.h"

#include <QUrl>

// printf(text): the string value goes to the output pane, followed by a line break.
void HandlePrintf(RunContext& context, const StatementMatch& statement);
// clipboard(text): the window puts the text on the clipboard (empties it for ""); then a 50 ms pause.
void HandleClipboard(RunContext& context, const StatementMatch& statement);
// httpopen(target): opens the document with the desktop's application for it.
void HandleHttpOpen(RunContext& context, const StatementMatch& statement);
// shutdown(arguments): starts the system's shutdown program with the arguments and goes on at once.
void HandleShutdown(RunContext& context, const StatementMatch& statement);
// cmd(commandLine): runs the command line through the system's command interpreter and waits for it.
void HandleCmd(RunContext& context, const StatementMatch& statement);
// endprocess(name): terminates the first process whose executable name is exactly name.
void HandleEndProcess(RunContext& context, const StatementMatch& statement);

// What httpopen hands to the desktop: a web or mail address as it is, anything else as a local path
// (where "\" is a separator).
QUrl HttpOpenTarget(const QString& target);

extern const StatementForm kPrintfStatement, kClipboardStatement, kHttpOpenStatement, kShutdownStatement, kCmdStatement,
    kEndProcessStatement;
