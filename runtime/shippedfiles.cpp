/*
 * Locates the shipped files from the executable's path alone, taking the guide file as proof that
 * a folder is the right one. The installed location is tested first in both public functions, so a
 * "Learn" folder beside the program counts only when the installed one has no guide.
 */
#include "shippedfiles.h"

#include "buildinfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char* const kGuideName = "user-guide.md";
// What the Windows installer puts beside the program, and a portable copy (the zip) does not have.
const char* const kUninstallerName = "uninstall.exe";

// cleanPath drops a trailing slash, so one is added back: holdsGuide appends the file name
// directly.
QString installedFolderOf(const QString& executablePath) {
    if (executablePath.isEmpty()) return QString();
    const QDir bin = QFileInfo(executablePath).absoluteDir();
    return QDir::cleanPath(bin.filePath(QStringLiteral(RENDAVOXIL_SHARED_FILES_FROM_BINDIR))) + QLatin1Char('/');
}

bool holdsGuide(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder + QLatin1String(kGuideName)).isFile();
}

} // namespace

bool IsInstalledProgram(const QString& executablePath) {
    if (holdsGuide(installedFolderOf(executablePath))) return true;
    // A "Learn" folder does not count as an installation; only the uninstaller beside the
    // executable does.
    return !executablePath.isEmpty() &&
           QFileInfo(QFileInfo(executablePath).absolutePath() + QLatin1Char('/') + QLatin1String(kUninstallerName))
               .isFile();
}

QString ShippedFilesFolder(const QString& executablePath) {
    const QString installed = installedFolderOf(executablePath);
    if (holdsGuide(installed)) return installed;
    if (executablePath.isEmpty()) return QString();
    const QString beside = QFileInfo(executablePath).absolutePath() + QStringLiteral("/Learn/");
    return holdsGuide(beside) ? beside : QString();
}
