// Picture files: read only when they declare a size that a picture may have, and written so that a full disk, a
// crash or a kill during the write leaves either the old file or the new one, whole.
#pragma once

#include <QImage>
#include <QString>

// The picture in the file; a null image when it does not decode or when it has more pixels than a screen grab
// may (kMaxPicturePixels): the size its header declares is read first, so that a small file that declares a huge
// picture is never decoded.
QImage LoadPictureFile(const QString& path);

// Encodes the picture in memory, then makes it the file's whole content. False (and the old file unchanged) when the
// picture cannot be encoded or written.
bool SavePictureFile(const QImage& image, const QString& path, const char* format, int quality = -1);
