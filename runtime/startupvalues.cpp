/*
 * Holds the process-wide startup values and decides which folder the program keeps its files in.
 * That folder is the RENDAVOXIL_HOME one if set, else the executable's own if it is writable and
 * not an installation, else the data folder. Each result ends in a slash.
 */
#include "startupvalues.h"

#include "platform/platform.h"
#include "runtime/filenames.h"
#include "runtime/scriptpaths.h"
#include "runtime/shippedfiles.h"

#include <QDir>
#include <QFileInfo>

const char* const kExecutableName = "rendavoxil";
const char* const kSettingsFileName = "Rendavoxil.rvs";

namespace {
// A function-local static is built on first use, so other static initialisers can call this too.
StartupValues& storage() {
    static StartupValues values;
    return values;
}

QString withTrailingSlash(QString dir) {
    if (!dir.endsWith('/')) dir += '/';
    return dir;
}
} // namespace

// The reference stays valid for the life of the process, and a later setStartupValues changes what
// it shows.
const StartupValues& startupValues() {
    return storage();
}

void setStartupValues(const StartupValues& values) {
    storage() = values;
}

bool FileExists(platform::Platform& desktop, const QString& path) {
    if (path.isEmpty()) return false;
    return desktop.folders().pathExists(PlatformFileName(ToPlatformPath(path)));
}

// Only the script folder decides the result; mkpath also succeeds when the folder is already
// there.
bool CreateProgramFolders(const QString& programDirectory) {
    const QString dir = withTrailingSlash(programDirectory);
    const bool scripts = QDir().mkpath(dir + QStringLiteral("RVXFiles"));
    QDir().mkpath(dir + QStringLiteral("BmpLibrary"));
    return scripts;
}

QString ProgramDirectoryFor(const QString& executablePath, const QString& dataFolder) {
    const QString overridden = qEnvironmentVariable("RENDAVOXIL_HOME");
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        // Made absolute so that a later change of the working directory does not move the folder.
        return withTrailingSlash(QFileInfo(overridden).absoluteFilePath());
    }
    // An installed program's folder is shared by every user (and writable for root): the user's files go
    // to the user's own folder, whatever the permissions say.
    const QFileInfo exe(executablePath);
    const QFileInfo folder(exe.absolutePath());
    if (!executablePath.isEmpty() && !IsInstalledProgram(executablePath) && folder.isDir() && folder.isWritable())
        return withTrailingSlash(folder.absoluteFilePath());
    QDir().mkpath(dataFolder);
    return withTrailingSlash(dataFolder);
}
