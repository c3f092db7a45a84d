#include "smalldisk.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(int kilobytes) {
    if (!dir_.isValid()) {
        whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        whyNot_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path(const QString& relative) const {
    return relative.isEmpty() ? dir_.path() : dir_.path() + QLatin1Char('/') + relative;
}

bool SmallDisk::fill() {
    QFile filler(path(QStringLiteral(".filler")));
    if (!mounted_ || !filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("f", 1) == 1) {
    }
    // Full when not even a new file's first byte fits.
    QFile probe(path(QStringLiteral(".probe")));
    const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("p", 1) != 1;
    probe.remove();
    return full;
}

bool LetOthersIn(const QString& folder) {
    return QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

ActingAsNobody::ActingAsNobody() {
    if (::getuid() != 0) return;
    acting_ = ::setegid(kNobodyId) == 0 && ::seteuid(kNobodyId) == 0;
    if (!acting_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
}

ActingAsNobody::~ActingAsNobody() {
    // The rest of the test must not go on as somebody else.
    if (acting_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
}
