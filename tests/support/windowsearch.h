// Windows of the X server found with xdotool search. The search walks every window on the display and ends
// with an X error when one of them goes away in between, which windows of tests running in parallel do.
#pragma once

#include <QStringList>

// Ids of the windows that match criteria (xdotool search options), repeating a search that an X error cut
// short; empty when none match.
QStringList SearchWindows(const QStringList& criteria);
