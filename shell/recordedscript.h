// Turns the buttons and keys of a recording into script lines: pointer moves before clicks and drags, the click
// statements, keyboard lines in the language's key names with repeats collapsed, and msleep for longer pauses.
#pragma once

#include "platform/platform.h"

#include <QStringList>
#include <vector>

struct RecordingOptions {
    int pauseThresholdMs = 500; // a gap longer than this between two actions becomes an msleep
    int doubleClickMs = 400;    // a second left click on the same spot within this time is a double click
    int clickSlackPixels = 3;   // a press and release this close together are a click, not a drag
};

QStringList ScriptLinesFromEvents(const std::vector<platform::InputEvent>& events, const RecordingOptions& options);

// The language's name of a virtual-key code, lower case; empty when the language has none. Main-row digits and
// the main-row "-", "." and "/" come out as their keypad keys, which type the same character.
QString KeyNameOfVirtualKey(int virtualKey);

// A key the language has no name for, as the user reads it on the keyboard ("逗号 ,", "F13").
QString KeyCapOfVirtualKey(int virtualKey);
