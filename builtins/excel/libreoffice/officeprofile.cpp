#include "officeprofile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the extension state: the part whose first setup makes the office restart itself.
const char* const kKeptPart = "user/extensions";

const char* const kProfilePrefix = "rendavoxil-office-";
const char* const kInUseFile = "/.in-use";
// A profile folder whose lock file is not there yet may be one that another program is making right now.
constexpr int kUnmarkedGraceSeconds = 60;

int openInUseFile(const QString& profileFolder, int flags) {
    return open(QFile::encodeName(profileFolder + QLatin1String(kInUseFile)).constData(),
                flags | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// A folder of the user's itself (not a link to one), modified seconds ago.
bool isOwnFolder(const QString& path, qint64& ageSeconds) {
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    ageSeconds = static_cast<qint64>(time(nullptr)) - static_cast<qint64>(info.st_mtime);
    return true;
}

// Whether no program holds the profile: its lock is free, or it never got one and is old.
bool isStale(const QString& profileFolder, qint64 ageSeconds) {
    const int fd = openInUseFile(profileFolder, O_RDONLY);
    if (fd < 0) return errno == ENOENT && ageSeconds > kUnmarkedGraceSeconds;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

QString templateFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Rendavoxil/office-profile");
}

bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink()) continue;
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target)) return false;
    }
    return true;
}

} // namespace

void SeedOfficeProfile(const QString& profileFolder) {
    // No lock files beside the workbooks: an office that is killed would leave them behind, and the next
    // office would open those workbooks read-only.
    QDir().mkpath(profileFolder + QStringLiteral("/user"));
    QFile settings(profileFolder + QStringLiteral("/user/registrymodifications.xcu"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)");
    const QString kept = templateFolder();
    if (kept.isEmpty() || !QFileInfo(kept + QLatin1Char('/') + QLatin1String(kKeptPart)).isDir()) return;
    copyTree(kept + QLatin1Char('/') + QLatin1String(kKeptPart),
             profileFolder + QLatin1Char('/') + QLatin1String(kKeptPart));
}

void KeepOfficeProfileTemplate(const QString& profileFolder) {
    const QString kept = templateFolder();
    if (kept.isEmpty() || QFileInfo::exists(kept)) return;
    // Written beside its place and renamed into it: a reader never sees half a template, and of two
    // programs that write one at the same time only one rename succeeds.
    const QString partial = kept + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString part = QLatin1Char('/') + QLatin1String(kKeptPart);
    if (!copyTree(profileFolder + part, partial + part) || !QDir().rename(partial, kept))
        QDir(partial).removeRecursively();
}

OfficeProfile::OfficeProfile(const QString& temporaryFolder)
    : folder_(temporaryFolder + QLatin1Char('/') + QLatin1String(kProfilePrefix) + QStringLiteral("XXXXXX")) {
    if (!folder_.isValid() || !QDir().mkpath(officeTemporaryFolder())) return;
    const int fd = openInUseFile(folder_.path(), O_RDWR | O_CREAT);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    lock_ = fd;
}

OfficeProfile::~OfficeProfile() {
    folder_.remove();
    if (lock_ >= 0) close(lock_);
}

void SweepStaleOfficeProfiles(const QString& temporaryFolder) {
    const QDir folder(temporaryFolder);
    const QStringList names = folder.entryList({QLatin1String(kProfilePrefix) + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        qint64 age = 0;
        if (isOwnFolder(path, age) && isStale(path, age)) QDir(path).removeRecursively();
    }
}

void RemoveOfficeProfileLater(std::unique_ptr<OfficeProfile> profile) {
    if (!profile || !profile->isValid()) return;
    // Removed on the pool's thread when its last hold goes; until then the folder stays marked as in use.
    std::shared_ptr<OfficeProfile> held(std::move(profile));
    QThreadPool::globalInstance()->start([held]() mutable { held.reset(); });
}
