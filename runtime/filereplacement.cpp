#include "filereplacement.h"

#include "platform/fileidentity.h"
#include "runtime/filenames.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

constexpr qint64 kChunkBytes = 1 << 20;
constexpr qint64 kLeastChunkBytes = 4096;

bool isStopped(const ReplacementStopTest& stopped) {
    return stopped && stopped();
}

// Missing (it is made), or a regular file whose owner may write it.
bool mayWrite(const QFileInfo& info) {
    return !info.exists() || (info.isFile() && (info.permissions() & QFileDevice::WriteOwner));
}

// Copies count bytes of source from where it stands (all up to its end when count is negative) to out; false at
// the first failure, or when a known count is not met.
bool copyBytes(QIODevice& source, QFileDevice& out, qint64 count, const ReplacementStopTest& stopped) {
    // One buffer for the whole copy, no larger than what is left: a small file costs a small buffer.
    const qint64 left = count >= 0 ? count : source.isSequential() ? kChunkBytes : source.size() - source.pos();
    QByteArray buffer(int(std::clamp(left, kLeastChunkBytes, kChunkBytes)), Qt::Uninitialized);
    while (count != 0) {
        const qint64 want = count < 0 ? buffer.size() : std::min<qint64>(buffer.size(), count);
        const qint64 got = source.read(buffer.data(), want);
        if (got < 0) return false;
        if (got == 0) return count < 0;
        if (out.write(buffer.constData(), got) != got || isStopped(stopped)) return false;
        if (count > 0) count -= got;
    }
    return true;
}

enum class Outcome { Written, Failed, NoFileBeside };

// Through a temporary file beside the target, which replaces it only when complete. QSaveFile::commit() renames
// even after its own final flush failed (a full disk would leave an empty file), so every write and the flush are
// checked first.
Outcome writeBeside(const QString& path, QIODevice& source, const ReplacementStopTest& stopped,
                    QFileDevice::Permissions newFilePermissions) {
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return Outcome::NoFileBeside;
    // On the temporary file, before it holds anything: it becomes the new file. A file system without permissions
    // (FAT) refuses, and has none to keep.
    if (!existed && newFilePermissions) file.setPermissions(newFilePermissions);
    if (!copyBytes(source, file, -1, stopped) || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return Outcome::Failed;
    }
    return file.commit() ? Outcome::Written : Outcome::Failed;
}

// Over the old file. What goes beyond its old end is written first: when that fails (a full disk) the file is cut
// back to its old length, whole; the rest only overwrites room the file already has. Once that part has begun a
// stop request is not heeded, so that the file is not left half old, half new.
bool writeInPlace(const QString& path, QIODevice& source, const ReplacementStopTest& stopped) {
    QBuffer whole;
    QIODevice* content = &source;
    if (source.isSequential() || source.size() - source.pos() <= 0) {
        // Content of unknown length (a pipe, a file of /proc that gives its size as 0) is read whole first.
        whole.setData(source.readAll());
        if (!whole.open(QIODevice::ReadOnly)) return false;
        content = &whole;
    }
    // Unbuffered: a failed write shows at once, and cutting the file back does not wait for a flush that fails.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
    const qint64 oldSize = file.size();
    const qint64 start = content->pos();
    const qint64 newSize = content->size() - start;
    if (newSize > oldSize) {
        if (!file.seek(oldSize) || !content->seek(start + oldSize) ||
            !copyBytes(*content, file, newSize - oldSize, stopped)) {
            file.resize(oldSize);
            return false;
        }
    }
    if (!file.seek(0) || !content->seek(start) || !copyBytes(*content, file, std::min(oldSize, newSize), {}))
        return false;
    return newSize >= oldSize || file.resize(newSize);
}

bool replace(const QString& path, QIODevice& source, const ReplacementStopTest& stopped,
             QFileDevice::Permissions newFilePermissions = {}) {
    const QFileInfo info(path);
    if (path.isEmpty() || !mayWrite(info)) return false;
    const bool existed = info.exists();
    if (!platform::replacementLosesFileIdentity(PlatformFileName(path))) {
        const Outcome beside = writeBeside(path, source, stopped, newFilePermissions);
        if (beside != Outcome::NoFileBeside) return beside == Outcome::Written;
        if (!existed) return false; // no file to write in place either
    }
    return writeInPlace(path, source, stopped);
}

} // namespace

bool ReplaceFileContent(const QString& path, const QByteArray& content, QFileDevice::Permissions newFilePermissions) {
    QBuffer source;
    source.setData(content);
    return source.open(QIODevice::ReadOnly) && replace(path, source, {}, newFilePermissions);
}

bool ReplaceFileContent(const QString& path, QIODevice& source, const ReplacementStopTest& stopped) {
    return replace(path, source, stopped);
}

bool AppendFileContent(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    if (path.isEmpty() || !mayWrite(info)) return false;
    const bool existed = info.exists();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const qint64 oldSize = file.size();
    if (file.write(content) == content.size()) return true;
    // What a full disk let through is taken off again; a file made for this append goes again.
    if (existed)
        file.resize(oldSize);
    else
        file.remove();
    return false;
}
