#include "runsource.h"

RunSource EditorRunSource(const QString& untrimmedText, const QString& scriptFile) {
    int skipped = 0;
    for (const QChar c : untrimmedText) {
        if (!c.isSpace()) break;
        if (c == QLatin1Char('\n')) ++skipped;
    }
    return {{scriptFile, 1 + skipped}, true};
}
