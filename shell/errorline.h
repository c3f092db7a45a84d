// Where the window's runs come from, and the mark of a failed statement's line in the editor: the caret goes
// to the source line of the statement a line error names, and the line is marked until the next run.
#pragma once

#include "runtime/preparedscript.h"

#include <QString>

class QTextEdit;

struct RunSource {
    SourceLine start;    // the file the text belongs to and the line its first line is on
    bool editor = false; // the editor's text: an error in it is marked there
};

// The source of the editor's text as a run takes it, trimmed: the current script file, and the first line after
// the blank lines the trimming took away.
RunSource EditorRunSource(const QString& untrimmedText, const QString& scriptFile);

// Puts the caret at the start of the 1-based line and marks the whole line; false (and nothing changed) when
// the editor has no such line.
bool MarkErrorLine(QTextEdit& editor, int line);
void ClearErrorLine(QTextEdit& editor);
