// Blocks and jumps: the statements that move the statement index over the flat instruction list (if,
// else, loops, break, return, braces, goto), the waiting statements msleep and timing, and refresh.
#pragma once

#include "runtime/languageelements.h"

class RunContext;

void HandleIf(RunContext& context, const StatementMatch& statement);
void HandleElse(RunContext& context, const StatementMatch& statement);
void HandleGoto(RunContext& context, const StatementMatch& statement);
void HandleMsleep(RunContext& context, const StatementMatch& statement);
void HandleTiming(RunContext& context, const StatementMatch& statement);
void HandleFor(RunContext& context, const StatementMatch& statement);
void HandleLoop(RunContext& context, const StatementMatch& statement);
void HandleWhile(RunContext& context, const StatementMatch& statement);
void HandleBreak(RunContext& context, const StatementMatch& statement);
void HandleReturn(RunContext& context, const StatementMatch& statement);
void HandleBlockEnd(RunContext& context, const StatementMatch& statement);
void HandleRefresh(RunContext& context, const StatementMatch& statement);

// The jumps of the block statements once their condition or count is known, from the statement being run.
void ContinueAfterIf(RunContext& context, bool holds);
void ContinueAfterWhile(RunContext& context, bool holds);
// A loop header not followed by "{" is a line error that ends the run at once: false.
bool LoopHasBlock(RunContext& context, const StatementMatch& statement);
void EnterLoop(RunContext& context, int count);
// After a for header's condition: into the block, past it (the loop variable removed), or the header again.
void ContinueAfterFor(RunContext& context, bool holds, const QString& variable, const QString& step);

// "{" alone: entry into blocks is arranged by the block statements, so the brace itself does nothing.
void HandleBlockStart(RunContext& context, const StatementMatch& statement);

extern const StatementForm kIfStatement, kElseStatement, kGotoStatement, kMsleepStatement, kTimingStatement,
    kForStatement, kLoopStatement, kWhileStatement, kBreakStatement, kReturnStatement, kBlockEndStatement,
    kRefreshStatement, kBlockStartStatement;
