// The file system work behind the file and folder statements, on platform paths. Each operation does what it
// can and never reports to the script: a failure simply leaves things as they were.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Asked between pieces of long work (a big copy, a tree); true ends the work early, leaving whole files only.
using FileStopTest = std::function<bool()>;

// A file without its owner's write permission counts as read-only, like the read-only attribute elsewhere:
// it is not overwritten, replaced or deleted.
bool IsReadOnlyFile(const QString& path);

// Creates the folder and every missing folder above it.
bool MakeFolderPath(const QString& path);

// Copies a file over any target that is not read-only, creating the target's folders when the copy cannot be
// made without them. The target is replaced only by a complete copy; a file is never copied onto itself.
bool CopyFileCreatingFolders(const QString& source, const QString& target, const FileStopTest& stopped);

// Moves or renames a file or folder after creating the target's folders; an existing target is never replaced.
// A file moves to another file system as a copy and a delete.
bool MoveFileCreatingFolders(const QString& source, const QString& target);

// Deletes one file (or link); folders and read-only files stay.
bool RemoveFile(const QString& path);

// Copies a folder tree, empty folders included, over what is in target. A target inside the source is left out
// of the copy, so copying a folder into itself ends. Folders reached twice through links are copied once.
void CopyFolder(const QString& source, const QString& target, const FileStopTest& stopped);

// Deletes a folder tree. Links are deleted, never followed; read-only files stay, and so do the folders that
// hold them.
void DeleteFolder(const QString& path, const FileStopTest& stopped);

// Writes bytes as a file's whole content, in the system's text mode, replacing the old content whole or not at
// all; never to anything but a file.
bool WriteTextFile(const QString& path, const QByteArray& bytes);
