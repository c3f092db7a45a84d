// Windows of the X server found with xdotool search. The search walks every window on the display and ends
// with an X error when one of them goes away in between, which windows of tests running in parallel do.
#pragma once

#include <QStringList>

// Ids of the windows that match criteria (xdotool search options), repeating a search that an X error cut
// short; empty when none match.
QStringList SearchWindows(const QStringList& criteria);

// xdotool with these arguments; its standard output, trimmed.
QString Xdotool(const QStringList& arguments);
// Activates the window (an id as xdotool writes it) until it has the focus: a busy window manager can drop an
// activation. False when it did not get it within 15 s.
bool FocusWindow(const QString& window);
