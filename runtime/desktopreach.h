// What a statement or function does when the desktop cannot give the service it needs: a line error that says
// why, naming the service and the desktop, instead of a statement that silently does nothing.
#pragma once

#include "platform/result.h"

#include <QString>

class RunContext;

// True unless result says that the service is not available here; then reports text + " " + the reason (unless
// the run was stopped meanwhile) and returns false. Failures are the caller's to judge.
bool DesktopReached(RunContext& context, const platform::Result& result, const QString& text);
