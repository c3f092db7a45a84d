// What a desktop statement does when the platform cannot reach a desktop: a clear line error instead of
// a statement that silently does nothing.
#pragma once

#include "platform/platform.h"

#include <QString>

class RunContext;

// The text appended to the statement in that error.
extern const char* const kNoDesktopText;

// True when status says the desktop answered; otherwise reports statement + kNoDesktopText and returns false.
bool DesktopReached(RunContext& context, platform::Status status, const QString& statement);
