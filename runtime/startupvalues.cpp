#include "startupvalues.h"

#include "runtime/localcodec.h"
#include "runtime/scriptpaths.h"
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    return desktop.pathExists(ToLocal8Bit(ToPlatformPath(path)).toStdString());
}

QString ProgramDirectoryFor(const QString& executablePath) {
    const QString overridden = QString::fromLocal8Bit(qgetenv("RENDAVOXIL_HOME"));
    if (!overridden.isEmpty()) {
        QDir().mkpath(overridden);
        return withTrailingSlash(QFileInfo(overridden).absoluteFilePath());
    }
    const QFileInfo exe(executablePath);
    const QFileInfo folder(exe.absolutePath());
    if (!executablePath.isEmpty() && folder.isDir() && folder.isWritable())
        return withTrailingSlash(folder.absoluteFilePath());
    const QString data = QDir::homePath() + "/.local/share/Rendavoxil";
    QDir().mkpath(data);
    return withTrailingSlash(data);
}
