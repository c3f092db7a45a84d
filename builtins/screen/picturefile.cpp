#include "picturefile.h"

#include "runtime/filereplacement.h"

#include <QBuffer>

bool SavePictureFile(const QImage& image, const QString& path, const char* format, int quality) {
    // Encoded whole in memory first: a picture that cannot be encoded leaves the old file alone.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return false;
    buffer.close();
    return ReplaceFileContent(path, encoded);
}
