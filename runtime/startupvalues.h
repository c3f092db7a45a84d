// Values fixed at process start: launch argument, program path and directory, settings file path,
// the file-run flag and the console switch. Written once by the entry, read-only afterwards.
#pragma once

#include <QString>

namespace platform {
class Platform;
}

struct StartupValues {
    QString launchArgument;   // first argument after the options; empty when there is none
    QString programPath;      // absolute path of the executable
    QString programDirectory; // ends with "/"; where the settings file and the script folders live
    QString settingsFilePath; // programDirectory + "Rendavoxil.rvs"
    QString shippedFolder;    // the user guide and examples that came with the program; empty when not found
    int fileRunFlag = 0;      // 1 when the launch argument names an existing file
    bool console = false;     // --console: file runs talk to the terminal
};

// The executable name that the instance rule counts and terminates.
extern const char* const kExecutableName;
extern const char* const kSettingsFileName;

const StartupValues& startupValues();
void setStartupValues(const StartupValues& values);

// Existence test by directory search: wildcards that match something count.
bool FileExists(platform::Platform& desktop, const QString& path);

// Makes the script folder "RVXFiles" and the glyph library "BmpLibrary" in the program directory when they are
// missing, as every start does (window, file run, console run). False when the script folder could not be made.
bool CreateProgramFolders(const QString& programDirectory);

// The program directory: the per-user data folder for an installed program; otherwise the executable's
// folder when it is writable, else the per-user data folder. RENDAVOXIL_HOME overrides them all (tests and
// portable setups).
QString ProgramDirectoryFor(const QString& executablePath, const QString& dataFolder);
