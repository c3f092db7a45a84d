#include "scriptargument.h"

#include <QFile>
#include <QFileInfo>

QString ScriptArgumentProblem(const QString& path) {
    // The name as written: a wildcard is a character of the name here, never a pattern.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) return QStringLiteral("无法解析符号链接 (循环或目标不存在): %1").arg(path);
    if (!info.exists()) return QStringLiteral("文件不存在: %1").arg(path);
    if (info.isDir()) return QStringLiteral("这是一个文件夹，不是脚本文件: %1").arg(path);
    if (!info.isFile()) return QStringLiteral("不是普通文件 (设备、管道或套接字): %1").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取该文件 (%1): %2").arg(file.errorString(), path);
    return QString();
}
