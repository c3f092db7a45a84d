// Writing a picture file so that a full disk, a crash or a kill during the write leaves either the old file or
// the new one, whole: the picture is encoded in memory, then replaces the file's content whole.
#pragma once

#include <QImage>
#include <QString>

// False (and the old file unchanged) when the picture cannot be encoded or written.
bool SavePictureFile(const QImage& image, const QString& path, const char* format, int quality = -1);
