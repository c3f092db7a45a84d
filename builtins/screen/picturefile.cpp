/*
 * Encodes the picture straight into a QSaveFile, so path changes only at commit(); a failed encode
 * cancels first.
 */
#include "picturefile.h"

#include <QSaveFile>

bool SavePictureFile(const QImage& image, const QString& path, const char* format, int quality) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, format, quality)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
