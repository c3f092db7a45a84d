// Reading a file's bytes up to a limit without reserving the limit: QIODevice::read(maxSize) sizes its buffer
// to maxSize before it reads, so a limit of a hundred megabytes would cost that much for every small file.
#pragma once

#include <QByteArray>

class QIODevice;

// At most maxBytes bytes from the device's current position on: as many as its size says are left, or,
// where it cannot say (a pipe, a file the system reports empty), in buffers that grow with what was read.
// A read error keeps the bytes read before it; the device's error tells.
QByteArray ReadAtMost(QIODevice& device, qint64 maxBytes);
