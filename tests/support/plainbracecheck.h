// The brace check written as its two plain scans, which take a time that grows with the square of the
// statements: what the fast check is compared with.
#pragma once

#include "exec/bracecheck.h"

QList<BraceError> PlainBraceCheck(const QStringList& statements);
