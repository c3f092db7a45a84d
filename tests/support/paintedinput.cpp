/*
 * Holds an input script and the exact event lines expected for it, in order, so a change to one
 * needs the matching change to the other.
 */
#include "support/paintedinput.h"

QByteArray clicksAndKeysScript() {
    return "mouse(\"leftclick\")\nmouse(\"rightclick\")\nkeyboard(\"a\")\nkeyboard(\"ctrl+c\")\nkeyboard(\"5\")\n"
           "keyboarddown(\"shift\")\nkeyboard(\"b\")\nkeyboardup(\"shift\")\n";
}

QStringList clicksAndKeysEvents(int x, int y, bool numLockAround) {
    const QString at = QStringLiteral(" %1 %2").arg(x).arg(y);
    // The ctrl and shift values are those from before the event: Control_L is pressed with ctrl=0
    // and released with ctrl=1. It is released before c, so c's release shows ctrl=0.
    QStringList events{"button 272 pressed" + at,
                       "button 272 released" + at,
                       "button 273 pressed" + at,
                       "button 273 released" + at,
                       "key a pressed ctrl=0 shift=0",
                       "key a released ctrl=0 shift=0",
                       "key Control_L pressed ctrl=0 shift=0",
                       "key c pressed ctrl=1 shift=0",
                       "key Control_L released ctrl=1 shift=0",
                       "key c released ctrl=0 shift=0"};
    const QStringList numLockToggle{"key Num_Lock pressed ctrl=0 shift=0", "key Num_Lock released ctrl=0 shift=0"};
    if (numLockAround) events << numLockToggle;
    events << "key KP_5 pressed ctrl=0 shift=0";
    // One toggle closes the press and the next opens the release, so numLockAround adds four
    // toggles, or eight lines, to the usual sixteen.
    if (numLockAround) events << numLockToggle << numLockToggle;
    events << "key KP_5 released ctrl=0 shift=0";
    if (numLockAround) events << numLockToggle;
    events << "key Shift_L pressed ctrl=0 shift=0"
           << "key B pressed ctrl=0 shift=1"
           << "key B released ctrl=0 shift=1"
           << "key Shift_L released ctrl=0 shift=1";
    return events;
}
