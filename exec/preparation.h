// Script text to instruction list: comments removed, #define substituted, the text cut into trimmed
// statements at line ends and at semicolons outside quotes and parentheses.
#pragma once

#include "runtime/preparedscript.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Cuts one trimmed line into statements and appends them to list.
void SplitStatements(QStringView line, QStringList& list);

// The preparation before a run. start is where the text begins: the file each statement names (empty: a text
// without one) and the line of the text's first line (below 1 counts as 1), so that a text trimmed of its
// leading blank lines still names the lines its file or editor shows.
PreparedScript PrepareInstructions(const QString& text, const SourceLine& start = {});

// Reads an inserted file's text; false when it does not exist or cannot be read.
using InsertReader = std::function<bool(const QString& path, QString& text)>;

// Largest file that #insert reads: more bytes than this cannot decode into a text that fits what an expansion
// may grow to (1 Mi characters).
constexpr qint64 kMaxInsertedFileBytes = qint64(4) << 20;

// The reader of a run's #insert: a script file, refused unread when it is larger than kMaxInsertedFileBytes.
bool ReadInsertedFile(const QString& path, QString& text);

// The preparation of `refresh`, from the editor's text: also expands #insert directives, whose statements name
// the inserted file as the directive gives it.
PreparedScript PrepareRefreshInstructions(const QString& text, const InsertReader& readInsert,
                                          const SourceLine& start = {});
