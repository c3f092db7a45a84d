/*
 * Tells where an executable's companion files are by probing for the guide: a candidate folder
 * counts only if the guide is in it, and the installed layout is tried before the folder beside
 * the executable.
 */
#include "shippedfiles.h"

#include "buildinfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const kGuideName = "user-guide.md";

QString installedFolderOf(const QString& executablePath) {
    if (executablePath.isEmpty()) return QString();
    const QDir bin = QFileInfo(executablePath).absoluteDir();
    // cleanPath drops a trailing slash, so one is added back for callers that append a file name
    // directly.
    return QDir::cleanPath(bin.filePath(QStringLiteral(RENDAVOXIL_SHARED_FILES_FROM_BINDIR))) + QLatin1Char('/');
}

bool holdsGuide(const QString& folder) {
    // Without the empty check the bare guide name would be looked up in the current directory.
    return !folder.isEmpty() && QFileInfo(folder + QLatin1String(kGuideName)).isFile();
}

} // namespace

bool IsInstalledProgram(const QString& executablePath) {
    return holdsGuide(installedFolderOf(executablePath));
}

QString ShippedFilesFolder(const QString& executablePath) {
    const QString installed = installedFolderOf(executablePath);
    if (holdsGuide(installed)) return installed;
    if (executablePath.isEmpty()) return QString();
    const QString beside = QFileInfo(executablePath).absolutePath() + QStringLiteral("/Learn/");
    return holdsGuide(beside) ? beside : QString();
}
