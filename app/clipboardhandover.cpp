#include "clipboardhandover.h"

#include "platform/platform.h"
#include "runtime/filenames.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

const char* const kClipboardHolderArgument = "--hold-clipboard";

void HandClipboardOver(platform::Platform& desktop) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return; // no desktop clipboard at all
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard() || desktop.clipboard().clipboardOutlivesProgram()) return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty()) return;
    // The text travels in a private file of the runtime folder: a command line would show it to everyone.
    const QString folder = FileNameFromSystem(QByteArray::fromStdString(desktop.folders().runtimeFolder()));
    const QString program = FileNameFromSystem(QByteArray::fromStdString(desktop.folders().executablePath()));
    if (folder.isEmpty() || program.isEmpty()) return;
    QTemporaryFile file(folder + QStringLiteral("/rendavoxil-clipboard-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) return;
    file.close();
    if (!QProcess::startDetached(program, {QString::fromLatin1(kClipboardHolderArgument), file.fileName()})) {
        QFile::remove(file.fileName());
        return;
    }
    // Ended only once the holder owns the text, so that there is no moment without it.
    QElapsedTimer waited;
    waited.start();
    while (clipboard->ownsClipboard() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

int RunClipboardHolder(int argc, char** argv) {
    if (argc < 3) return 2;
    QGuiApplication app(argc, argv);
    QFile file(FileNameFromSystem(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QString text = QString::fromUtf8(file.readAll());
    file.remove();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // Another program took the clipboard: nothing left to hold.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    return app.exec();
}
