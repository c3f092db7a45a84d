// The files that come with the program, the user guide and the example scripts, and where they are:
// share/rendavoxil/ of an installation, or the "Learn" folder beside a program that is not installed.
#pragma once

#include <QString>

// True when the executable belongs to an installation: the installation's shared files are where it puts them
// (bin/rendavoxil beside share/rendavoxil/user-guide.md), or the Windows installer's uninstaller is beside it.
// Such a program never keeps the user's files beside itself.
bool IsInstalledProgram(const QString& executablePath);

// The folder with user-guide.md and examples/ for the executable, ending in "/": the installation's shared
// folder, else the "Learn" folder beside the executable (the build tree, a portable copy). Empty when neither
// holds the guide.
QString ShippedFilesFolder(const QString& executablePath);
