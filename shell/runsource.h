// Where the window's runs come from: the file a text belongs to, the line its first line is on, and whether it
// is the text the editor shows (whose lines its errors mark and its breakpoints stop at).
#pragma once

#include "runtime/preparedscript.h"

#include <QString>

struct RunSource {
    SourceLine start;    // the file the text belongs to and the line its first line is on
    bool editor = false; // the text the editor shows: its errors are marked there, its breakpoints apply
};

// The source of the editor's text as a run takes it, trimmed: the current script file, and the first line after
// the blank lines the trimming took away.
RunSource EditorRunSource(const QString& untrimmedText, const QString& scriptFile);
