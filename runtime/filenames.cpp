/*
 * Converts file names with Qt's file-system encoding in both directions; PlatformFileName takes
 * that route into a std::string.
 */
#include "filenames.h"

#include <QFile>

QString FileNameFromSystem(const QByteArray& bytes) {
    return QFile::decodeName(bytes);
}

QByteArray FileNameToSystem(const QString& name) {
    return QFile::encodeName(name);
}

std::string PlatformFileName(const QString& name) {
    return FileNameToSystem(name).toStdString();
}
