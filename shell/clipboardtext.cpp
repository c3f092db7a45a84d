/*
 * Both branches name the clipboard mode, so the X11 primary selection stays untouched.
 */
#include "clipboardtext.h"

#include <QClipboard>
#include <QGuiApplication>

void PutOnClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (text.isEmpty())
        clipboard->clear(QClipboard::Clipboard);
    else
        clipboard->setText(text, QClipboard::Clipboard);
}
