// The editor's breakpoints: 1-based source lines of the script shown, carried along when the text around
// them is edited, and kept for every script the window has shown while it runs.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The lines after the text before became after: a line outside the changed part keeps its text (and moves
// with it); a line of the changed part keeps its place when the part kept its number of lines, stays where
// it was when it is the part's first line and its start is still there, and otherwise follows the same text
// in the new part, or goes.
QSet<int> RemappedLines(const QSet<int>& lines, const QStringList& before, const QStringList& after);

class Breakpoints {
public:
    const QSet<int>& lines() const { return lines_; }
    bool has(int line) const { return lines_.contains(line); }
    // Sets or clears the breakpoint on line; true when it is set now.
    bool toggle(int line);
    void clear() { lines_.clear(); }

    // The text was edited: the breakpoints follow their lines. false when none moved or went.
    bool follow(const QString& before, const QString& after);
    // Another script is shown: the lines of the one before are kept under its name, those kept for name come
    // back (only those its text has).
    void switchScript(const QString& name, const QString& text);
    // The script shown is now called name (saved under another name): its breakpoints go with it.
    void renameScript(const QString& name);

private:
    QSet<int> lines_;
    QString name_;                   // the script the lines belong to ("" for a text without a file)
    QHash<QString, QSet<int>> kept_; // the other scripts'
};
