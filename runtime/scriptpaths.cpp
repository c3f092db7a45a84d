/*
 * Replaces backslashes itself, because QDir::fromNativeSeparators leaves them alone on Linux.
 */
#include "scriptpaths.h"

#include <QDir>

QString ToPlatformPath(const QString& scriptPath) {
    QString path = scriptPath;
    path.replace('\\', '/');
    return QDir::fromNativeSeparators(path);
}
