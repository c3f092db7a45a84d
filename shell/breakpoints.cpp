/*
 * Carries line numbers through an edit by comparing the whole text before and after it: equal
 * lines at the start and at the end are set aside, and what is left is the changed part.
 * Breakpoints holds the lines of the script shown and files the others by name.
 */
#include "breakpoints.h"

#include <algorithm>

QSet<int> RemappedLines(const QSet<int>& lines, const QStringList& before, const QStringList& after) {
    const int oldCount = before.size(), newCount = after.size();
    int prefix = 0;
    while (prefix < oldCount && prefix < newCount && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    // Counts only lines the prefix left over, so none is matched twice: from a,a to a,a,a the
    // prefix is 2 and the suffix 0.
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           before.at(oldCount - 1 - suffix) == after.at(newCount - 1 - suffix))
        ++suffix;
    const int oldPart = oldCount - prefix - suffix, newPart = newCount - prefix - suffix;
    QSet<int> moved;
    for (const int line : lines) {
        const int i = line - 1;
        if (i < 0 || i >= oldCount) continue;
        if (i < prefix) {
            moved.insert(line);
        } else if (i >= oldCount - suffix) {
            moved.insert(line + newCount - oldCount);
        } else if (oldPart == newPart) {
            moved.insert(line);
        } else if (newPart > 0 && i == prefix && !before.at(i).isEmpty() && !after.at(prefix).isEmpty() &&
                   before.at(i).at(0) == after.at(prefix).at(0)) {
            moved.insert(prefix + 1); // the line's start is still there: the edit began inside it
        } else {
            for (int k = prefix; k < prefix + newPart; ++k)
                if (after.at(k) == before.at(i)) {
                    moved.insert(k + 1);
                    break;
                }
        }
    }
    return moved;
}

bool Breakpoints::toggle(int line) {
    if (lines_.remove(line)) return false;
    lines_.insert(line);
    return true;
}

bool Breakpoints::follow(const QString& before, const QString& after) {
    if (lines_.isEmpty() || before == after) return false;
    const QSet<int> moved = RemappedLines(lines_, before.split(QLatin1Char('\n')), after.split(QLatin1Char('\n')));
    if (moved == lines_) return false;
    lines_ = moved;
    return true;
}

// The old lines are filed before name_ changes; switching to the same name therefore brings them
// back, less those past the text's end.
void Breakpoints::switchScript(const QString& name, const QString& text) {
    if (!lines_.isEmpty())
        kept_.insert(name_, lines_);
    else
        kept_.remove(name_);
    name_ = name;
    lines_.clear();
    const int count = text.count(QLatin1Char('\n')) + 1;
    for (const int line : kept_.take(name))
        if (line >= 1 && line <= count) lines_.insert(line);
}

void Breakpoints::renameScript(const QString& name) {
    // Lines filed earlier under this name give way to the current ones.
    kept_.remove(name);
    name_ = name;
}
