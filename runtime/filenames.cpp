/*
 * Each direction chooses its encoding in its own #ifdef, so both must change together for a name
 * to survive the round trip.
 */
#include "filenames.h"

#include <QFile>

QString FileNameFromSystem(const QByteArray& bytes) {
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

QByteArray FileNameToSystem(const QString& name) {
#ifdef Q_OS_WIN
    return name.toUtf8();
#else
    return QFile::encodeName(name);
#endif
}

std::string PlatformFileName(const QString& name) {
    return FileNameToSystem(name).toStdString();
}
