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
#include <chrono>
#include <thread>

const char* const kClipboardHolderArgument = "--hold-clipboard";

namespace {

// Whether the clipboard still holds what this program put there: the toolkit's or the desktop's own.
bool ownsClipboard(platform::Clipboard& service) {
    return service.throughToolkit() ? QGuiApplication::clipboard()->ownsClipboard() : service.ownsClipboard();
}

// The text a holder has to keep: what this program put on the clipboard, when nothing else would keep it.
QString textToHandOver(platform::Clipboard& service) {
    if (service.clipboardOutlivesProgram()) return QString();
    // The toolkit can hand over an X11 clipboard only; other toolkit clipboards (none at all, Wayland's while
    // the window has the focus) go with the program.
    if (service.throughToolkit() && QGuiApplication::platformName() != QLatin1String("xcb")) return QString();
    if (!ownsClipboard(service)) return QString();
    if (service.throughToolkit()) return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    std::string text;
    service.clipboardText(text);
    return QString::fromStdString(text);
}

} // namespace

void HandClipboardOver(platform::Platform& desktop) {
    platform::Clipboard& service = desktop.clipboard();
    const QString text = textToHandOver(service);
    if (text.isEmpty()) return;
    // The text travels in a private file of the runtime folder: a command line would show it to everyone.
    const QString folder = FileNameFromSystem(QByteArray::fromStdString(desktop.folders().runtimeFolder()));
    const QString program = FileNameFromSystem(QByteArray::fromStdString(desktop.folders().executablePath()));
    if (folder.isEmpty() || program.isEmpty()) return;
    QTemporaryFile file(folder + QStringLiteral("/rendavoxil-clipboard-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) return;
    file.close();
    // Without the program's standard streams: a terminal or pipe the run wrote to must not stay open while the
    // holder waits, possibly for hours (a shell pipeline would wait that long for its end).
    QProcess holder;
    holder.setProgram(program);
    holder.setArguments({QString::fromLatin1(kClipboardHolderArgument), file.fileName()});
    holder.setStandardInputFile(QProcess::nullDevice());
    holder.setStandardOutputFile(QProcess::nullDevice());
    holder.setStandardErrorFile(QProcess::nullDevice());
    if (!holder.startDetached()) {
        QFile::remove(file.fileName());
        return;
    }
    // Ended only once the holder owns the text, so that there is no moment without it.
    QElapsedTimer waited;
    waited.start();
    while (ownsClipboard(service) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

int RunClipboardHolder(int argc, char** argv) {
    if (argc < 3) return 2;
    QFile file(FileNameFromSystem(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QString text = QString::fromUtf8(file.readAll());
    file.remove();
    // A desktop clipboard of the platform's own is held without a toolkit: until another program takes the
    // clipboard, or the desktop goes.
    const std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
    platform::Clipboard& service = desktop->clipboard();
    if (!service.throughToolkit()) {
        if (!service.setClipboardText(text.toStdString()).ok()) return 1;
        while (service.ownsClipboard() && desktop->hasDesktop())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
    }
    QGuiApplication app(argc, argv);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // Another program took the clipboard: nothing left to hold.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) QCoreApplication::quit();
    });
    return app.exec();
}
