// The command line: the terminal options are taken out, the first remaining argument is the launch
// argument (none, "-autorun", or a script file).
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    QString programPath;    // argument 0
    QString launchArgument; // first argument after the options are removed
    bool console = false;
    bool help = false;
    bool version = false;
    bool platform = false;       // --platform: which implementation serves each desktop service
    bool shellExtension = false; // --gnome-extension: install and switch on the desktop shell's extension
};

CommandLine ParseCommandLine(const QStringList& arguments);

// The help made from resources/help.txt, as the manual page is; the version is the project's.
QString HelpText();
QString VersionText();
