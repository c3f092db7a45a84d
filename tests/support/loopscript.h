// A short loop for the tests of pausing runs, each statement on a line of its own but for one line with two.
#pragma once

#include <QString>

inline QString LoopScript() {
    return QStringLiteral("int i = 0\n"       // 1
                          "loop(3)\n"         // 2
                          "{\n"               // 3
                          "i++; printf(i)\n"  // 4: two statements
                          "}\n"               // 5
                          "printf(\"end\")"); // 6
}
