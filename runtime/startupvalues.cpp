#include "startupvalues.h"

#include "runtime/filenames.h"
#include "runtime/scriptpaths.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>

const char* const kExecutableName = "rendavoxil";
const char* const kSettingsFileName = "Rendavoxil.rvs";

namespace {
StartupValues& storage() {
    static StartupValues values;
    return values;
}

QString withTrailingSlash(QString dir) {
    if (!dir.endsWith('/'))
        dir += '/';
    return dir;
}
} // namespace

const StartupValues& startupValues() { return storage(); }

void setStartupValues(const StartupValues& values) { storage() = values; }

bool FileExists(platform::Platform& desktop, const QString& path) {
    if (path.isEmpty())
        return false;
    return desktop.pathExists(PlatformFileName(ToPlatformPath(path)));
}

QString ProgramDirectoryFor(const QString& executablePath, const QString& dataFolder) {
    const QString overridden = FileNameFromSystem(qgetenv("RENDAVOXIL_HOME"));
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        return withTrailingSlash(QFileInfo(overridden).absoluteFilePath());
    }
    const QFileInfo exe(executablePath);
    const QFileInfo folder(exe.absolutePath());
    if (!executablePath.isEmpty() && folder.isDir() && folder.isWritable())
        return withTrailingSlash(folder.absoluteFilePath());
    QDir().mkpath(dataFolder);
    return withTrailingSlash(dataFolder);
}
