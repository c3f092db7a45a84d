/*
 * Reads the clipboard through xclip, and finds the program's clipboard holders by going through
 * the command lines in /proc.
 */
#include "xclipboard.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString ClipboardText() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    xclip.waitForFinished(5000);
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

QStringList ClipboardHolderFiles(const QString& folder) {
    // The closing slash keeps a sibling out: folder /tmp/a does not match /tmp/ab/text.
    const QString prefix = folder.isEmpty() ? QString() : QDir(folder).absolutePath() + QLatin1Char('/');
    QStringList files;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process can end between the listing and this open, so it is skipped.
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        // The kernel separates the arguments with zero bytes.
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        if (arguments.size() < 3 || arguments[0] != RENDAVOXIL_BINARY || arguments[1] != "--hold-clipboard") continue;
        const QString file = QFile::decodeName(arguments[2]);
        if (prefix.isEmpty() || QDir(file).absolutePath().startsWith(prefix)) files.append(file);
    }
    return files;
}
