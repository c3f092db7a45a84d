// The script library: the folder "RVXFiles" beside the program, its list of script names, and the
// editor's current script file, saved only when its text has changed, in the code page it was read in.
#pragma once

#include <QString>
#include <QStringList>

// The names the library lists for the files of folder: "default" first when "default.rvx" exists, then the
// base names (up to the first ".") of the other ".rvx" files (any letter case), sorted by name.
QStringList ScriptLibraryNames(const QString& folder);

// The name Save as writes: ".rvx" is added to a name without an extension.
QString WithScriptExtension(const QString& chosenPath);

// Creates the "Learn" folder and puts into it the user guide with its pictures and the example scripts
// (examples/) of the shipped folder that it lacks; what the user changed there stays. Nothing is copied when
// the two are one.
void EnsureLearnFolder(const QString& folder, const QString& shippedFolder);
