#include "officeprofile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

namespace {

// Only the extension state: the part whose first setup makes the office restart itself.
const char* const kKeptPart = "user/extensions";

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

void RemoveOfficeProfileLater(std::unique_ptr<QTemporaryDir> profile) {
    if (!profile || !profile->isValid()) return;
    profile->setAutoRemove(false);
    QThreadPool::globalInstance()->start([folder = profile->path()] { QDir(folder).removeRecursively(); });
}
