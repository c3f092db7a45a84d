// Writing a file's whole content so that nothing is lost: the new content goes to a temporary file beside the
// old one, which takes the old one's place only once every byte of it is written and flushed. Where no file can
// be made beside it (a folder the user may not write in), or a new file would lose what the old one has (other
// hard links, its owner or group), the content is written over the old file in place instead.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>

class QIODevice;

// Asked between chunks of a long write; true abandons it, leaving the old file as it was.
using ReplacementStopTest = std::function<bool()>;

// Makes content the whole content of the file at path, creating it when missing. Never writes to anything but
// a regular file, nor to a file without its owner's write permission (not even as the superuser). False when
// the file was not written: the old file then stays as it was, also on a full disk; only an in-place rewrite
// cut short by something else (an error of the device) can leave a mixture of old and new content.
// A file made here gets newFilePermissions when some are given (before any content is in it), else the system's
// default; an existing file keeps its own.
bool ReplaceFileContent(const QString& path, const QByteArray& content,
                        QFileDevice::Permissions newFilePermissions = {});

// The same with the content read from source, open for reading, to its end (a copy).
bool ReplaceFileContent(const QString& path, QIODevice& source, const ReplacementStopTest& stopped = {});

// Appends content to the file at path, creating it when missing: all of it or nothing, since a write cut short
// (a full disk) is cut off again. The same files are refused as by ReplaceFileContent.
bool AppendFileContent(const QString& path, const QByteArray& content);
