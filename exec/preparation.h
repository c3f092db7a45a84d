// Script text to instruction list: comments removed, #define substituted, the text cut into trimmed
// statements at line ends and at semicolons outside quotes and parentheses.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// Cuts one trimmed line into statements and appends them to list.
void SplitStatements(QStringView line, QStringList& list);

// The preparation before a run.
QStringList PrepareInstructions(const QString& text);

// Reads an inserted file's text; false when it does not exist or cannot be read.
using InsertReader = std::function<bool(const QString& path, QString& text)>;

// Largest file that #insert reads: more bytes than this cannot decode into a text that fits what an expansion
// may grow to (1 Mi characters).
constexpr qint64 kMaxInsertedFileBytes = qint64(4) << 20;

// The reader of a run's #insert: a script file, refused unread when it is larger than kMaxInsertedFileBytes.
bool ReadInsertedFile(const QString& path, QString& text);

// The preparation of `refresh`, from the editor's text: also expands #insert directives.
QStringList PrepareRefreshInstructions(const QString& text, const InsertReader& readInsert);
