/*
 * Reads pictures under one pixel limit, checked before and after decoding, and replaces a file
 * only once encoding has succeeded.
 */
#include "picturefile.h"

#include "runtime/filereplacement.h"
#include "runtime/valuelimits.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool fitsPictureBound(const QSize& size) {
    // Widened before multiplying: 65536 by 65536 overflows int, and a product wrapped to 0 would
    // pass the limit.
    return qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

} // namespace

QImage LoadPictureFile(const QString& path) {
    QImageReader reader(path);
    const QSize declared = reader.size();
    if (declared.isValid() && !fitsPictureBound(declared)) return QImage();
    QImage image;
    if (!reader.read(&image)) return QImage();
    // A format that declares no size beforehand is held to the same bound once decoded.
    return fitsPictureBound(image.size()) ? image : QImage();
}

bool SavePictureFile(const QImage& image, const QString& path, const char* format, int quality) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    // The buffer has no file name, so format alone picks the encoder, not the suffix of path.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format, quality)) return false;
    buffer.close();
    return ReplaceFileContent(path, encoded);
}
