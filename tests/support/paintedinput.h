// The pointer and key round every compositor test sends to the painted client (tests/wayland), and the events the
// client reports for it: two clicks, a letter, a chord, the keypad 5 and a held Shift.
#pragma once

#include <QByteArray>
#include <QStringList>

// The statements after the pointer is in place: both clicks, "a", "ctrl+c", "5", and "b" with Shift held.
QByteArray clicksAndKeysScript();

// What the client reports for clicksAndKeysScript() with the pointer at x,y of its surface. With numLockAround the
// keypad 5 comes with NumLock switched on around each of its events (a compositor whose keymap has NumLock off).
QStringList clicksAndKeysEvents(int x, int y, bool numLockAround);
