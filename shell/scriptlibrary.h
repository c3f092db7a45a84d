// The script library: the folder "RVXFiles" beside the program, its list of script names, and reading
// and writing script files in the local code page.
#pragma once

#include <QString>
#include <QStringList>

// The names the library lists for the files of folder: "default" first when "default.rvx" exists, then the
// base names (up to the first ".") of the other ".rvx" files (any letter case), sorted by name.
QStringList ScriptLibraryNames(const QString& folder);

// Writes the script text trimmed, in the local code page, with CR LF line ends. False when the file
// cannot be written.
bool WriteScriptText(const QString& path, const QString& text);

// Reads a whole script file for the editor (up to its first zero byte). False when it cannot be opened.
bool ReadScriptText(const QString& path, QString& text);

// Puts the user guide into folder when it has none.
void EnsureUserGuide(const QString& folder);
