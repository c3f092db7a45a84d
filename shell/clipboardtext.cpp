/*
 * Both functions ask throughToolkit() first, then use either QClipboard or the desktop's service,
 * with which text is exchanged as UTF-8.
 */
#include "clipboardtext.h"

#include "platform/platform.h"

#include <QClipboard>
#include <QGuiApplication>

void PutOnClipboard(platform::Platform& desktop, const QString& text) {
    platform::Clipboard& service = desktop.clipboard();
    if (!service.throughToolkit()) {
        service.setClipboardText(text.toStdString());
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (text.isEmpty())
        clipboard->clear(QClipboard::Clipboard);
    else
        clipboard->setText(text, QClipboard::Clipboard);
}

QString ClipboardText(platform::Platform& desktop) {
    platform::Clipboard& service = desktop.clipboard();
    if (service.throughToolkit()) return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // Stays empty when the service writes nothing into it, so the caller then gets an empty text.
    std::string text;
    service.clipboardText(text);
    return QString::fromStdString(text);
}
