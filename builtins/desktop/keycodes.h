// Key names of the keyboard statements and their Windows virtual-key codes.
#pragma once

#include <QMap>
#include <QString>

// The 81 names, stored in lower case: scripts' key texts are lowered before the lookup. Made once, read by
// every thread.
const QMap<QString, int>& KeyCodes();
