#include "fileoperations.h"

#include "runtime/filereplacement.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Without Hidden and System, dot files and broken links would be missed, and rmdir would then fail
// on a folder that seemed empty. Without NoDotAndDotDot the walks would enter the folder itself
// and its parent.
const QDir::Filters kEveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// An empty function means that nothing can stop the work; calling it would throw.
bool isStopped(const FileStopTest& stopped) {
    return stopped && stopped();
}

// Canonical paths have their links resolved, so a link to the source counts as the source. They
// are empty for missing files, and two missing files are not the same file.
bool sameFile(const QFileInfo& a, const QFileInfo& b) {
    const QString canonical = a.canonicalFilePath();
    return !canonical.isEmpty() && canonical == b.canonicalFilePath();
}

// The target is replaced only by a complete copy.
bool copyFileOver(const QString& source, const QString& target, const FileStopTest& stopped) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!from.isFile()) return false;
    if (to.exists() && (!to.isFile() || IsReadOnlyFile(target) || sameFile(from, to))) return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !ReplaceFileContent(target, in, stopped)) return false;
    // The copy keeps the source's permissions, a read-only source giving a read-only copy. The flags for the
    // current user only say what it may do, and would set the owner's bits.
    const QFileDevice::Permissions userFlags = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QFile::setPermissions(target, from.permissions() & ~userFlags);
    return true;
}

// visited is shared by the whole recursion and holds the canonical paths of folders already
// entered; leftOut is the canonical target. They end the walk when links form a loop or the target
// lies inside the source: copying /a to /a/b skips /a/b when the walk meets it.
void copyTree(const QString& source, const QString& target, const QString& leftOut, QSet<QString>& visited,
              const FileStopTest& stopped) {
    MakeFolderPath(target);
    for (const QFileInfo& entry : QDir(source).entryInfoList(kEveryEntry, QDir::NoSort)) {
        if (isStopped(stopped)) return;
        const QString to = target + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            const QString canonical = entry.canonicalFilePath();
            if (canonical.isEmpty() || canonical == leftOut || visited.contains(canonical)) continue;
            visited.insert(canonical);
            copyTree(entry.absoluteFilePath(), to, leftOut, visited, stopped);
        } else if (entry.isFile()) {
            // isFile follows links, so a link to a file becomes a regular file with its content;
            // pipes, devices and broken links are left out.
            CopyFileCreatingFolders(entry.absoluteFilePath(), to, stopped);
        }
    }
}

void deleteTree(const QString& folder, const FileStopTest& stopped) {
    for (const QFileInfo& entry : QDir(folder).entryInfoList(kEveryEntry, QDir::NoSort)) {
        if (isStopped(stopped)) return;
        // Must come before isDir, which is true for a link to a folder: the recursion would empty
        // the folder behind the link.
        if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath()); // the link, not what it points to
        else if (entry.isDir())
            deleteTree(entry.absoluteFilePath(), stopped);
        else
            RemoveFile(entry.absoluteFilePath());
    }
    QDir().rmdir(folder); // fails, as it should, when something stayed
}

} // namespace

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool MakeFolderPath(const QString& path) {
    return !path.isEmpty() && QDir().mkpath(path);
}

bool CopyFileCreatingFolders(const QString& source, const QString& target, const FileStopTest& stopped) {
    if (source.isEmpty() || target.isEmpty()) return false;
    if (copyFileOver(source, target, stopped)) return true;
    // If the target's folder exists, the failure had another cause and a second try would not
    // help. Copying to new/sub/a.txt fails first, then succeeds once new/sub is made.
    if (isStopped(stopped) || QFileInfo(QFileInfo(target).path()).isDir()) return false;
    return MakeFolderPath(QFileInfo(target).path()) && copyFileOver(source, target, stopped);
}

bool MoveFileCreatingFolders(const QString& source, const QString& target) {
    if (source.isEmpty() || target.isEmpty()) return false;
    MakeFolderPath(QFileInfo(target).path());
    const QFileInfo from(source);
    const QFileInfo to(target);
    // exists follows links and is false for a broken one, so isSymLink is asked as well: a broken
    // link can be moved, and one at the target's name counts as taken.
    if (!from.exists() && !from.isSymLink()) return false;
    if (to.exists() || to.isSymLink()) return false;
    // Never replaces a target that appears meanwhile either: the rename refuses an existing name.
    return QFile::rename(source, target);
}

bool RemoveFile(const QString& path) {
    const QFileInfo info(path);
    // Links come first because the tests below look at what the link points to, and would refuse a
    // broken link or one to a folder.
    if (info.isSymLink()) return QFile::remove(path);
    if (!info.exists() || info.isDir() || IsReadOnlyFile(path)) return false;
    return QFile::remove(path);
}

void CopyFolder(const QString& source, const QString& target, const FileStopTest& stopped) {
    if (source.isEmpty() || target.isEmpty()) return;
    const QFileInfo from(source);
    // The target must exist before its canonical path is taken, which would otherwise be empty and
    // useless for the comparisons.
    if (!from.isDir() || !MakeFolderPath(target)) return;
    const QString targetCanonical = QFileInfo(target).canonicalFilePath();
    const QString sourceCanonical = from.canonicalFilePath();
    if (sourceCanonical == targetCanonical) return; // a folder copied onto itself is already there
    // The source counts as visited from the start, so a link inside it that leads back is not
    // followed.
    QSet<QString> visited{sourceCanonical};
    copyTree(from.absoluteFilePath(), QFileInfo(target).absoluteFilePath(), targetCanonical, visited, stopped);
}

void DeleteFolder(const QString& path, const FileStopTest& stopped) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (info.isDir()) deleteTree(info.absoluteFilePath(), stopped);
}

bool WriteTextFile(const QString& path, const QByteArray& bytes) {
    // The system's text mode, applied in memory: the file is then replaced whole or not at all (never a pipe,
    // which could keep the run waiting without end, nor a read-only file).
    QByteArray content;
    QBuffer text(&content);
    if (!text.open(QIODevice::WriteOnly | QIODevice::Text) || text.write(bytes) != bytes.size()) return false;
    text.close();
    return ReplaceFileContent(path, content);
}
