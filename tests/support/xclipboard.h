// The X server's clipboard as another program sees it, and the program's clipboard holders: the processes that a
// run leaves behind to keep its text on the clipboard.
#pragma once

#include <QString>
#include <QStringList>

// What xclip reads from the clipboard; empty when nothing holds it.
QString ClipboardText();
// The hand-over file each running holder of the program was started with (one entry per holder); with a folder,
// only the holders whose file lies in it, so that tests running beside each other do not count each other's.
QStringList ClipboardHolderFiles(const QString& folder = QString());
