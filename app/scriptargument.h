// Whether a script named on the command line can be run from the terminal: only a regular file that can
// be read is opened (a folder, a device or a FIFO never is); otherwise the reason, for standard error.
#pragma once

#include <QString>

// Empty when path names a readable regular file.
QString ScriptArgumentProblem(const QString& path);
