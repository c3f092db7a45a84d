#include "boundedread.h"

#include <QIODevice>
#include <algorithm>

namespace {
// The first buffer when the size is not known; each later one is as large as what was read before it.
constexpr qint64 kFirstChunkBytes = 16 * 1024;
// Well inside what one QByteArray can hold.
constexpr qint64 kMaxReadBytes = qint64(1) << 30;
} // namespace

QByteArray ReadAtMost(QIODevice& device, qint64 maxBytes) {
    maxBytes = std::min(maxBytes, kMaxReadBytes);
    if (maxBytes <= 0) return QByteArray();
    if (!device.isSequential()) {
        // As QIODevice::readAll does: what is left, in one buffer of that size. A file that grows meanwhile
        // is read as it was.
        const qint64 left = device.size() - device.pos();
        if (left > 0) return device.read(std::min(left, maxBytes));
    }
    QByteArray bytes;
    qint64 chunk = kFirstChunkBytes;
    while (bytes.size() < maxBytes) {
        const qint64 want = std::min(chunk, maxBytes - bytes.size());
        const int before = bytes.size();
        bytes.resize(before + int(want));
        const qint64 got = device.read(bytes.data() + before, want);
        bytes.resize(before + int(std::max<qint64>(got, 0)));
        if (got <= 0) break;
        chunk = std::max<qint64>(bytes.size(), kFirstChunkBytes);
    }
    return bytes.isEmpty() ? QByteArray() : bytes; // an empty file keeps no buffer
}
