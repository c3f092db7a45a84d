// Blocks and jumps: the statements that move the statement index over the flat instruction list.
#pragma once

#include "exec/statementtable.h"

// "{" alone: entry into blocks is arranged by the block statements, so the brace itself does nothing.
void HandleBlockStart(RunContext& context, const StatementMatch& statement);
