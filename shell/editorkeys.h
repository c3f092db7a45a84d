// The editor's own keys: Ctrl+Z and Ctrl+Y over the edit history, Ctrl+/ to comment out the selection,
// Tab as four blanks and Ctrl+I to re-indent the script by its block structure.
#pragma once

#include <QString>

// Ctrl+I: every line trimmed and indented by four blanks per open "{" line, one more after an if or else
// line not followed by a "{" line; every line, the last too, ends with a line feed.
QString ReindentText(const QString& text);

// Ctrl+/: a one-line selection gets "//" in front, a longer one is wrapped in "/*" and "*/" lines.
QString CommentedOut(const QString& selection);
