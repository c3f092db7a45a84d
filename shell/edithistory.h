// The editor's edit history for Ctrl+Z and Ctrl+Y: one entry per recorded change, each with its caret and
// scroll position. New entries always go to the end, also after stepping back.
#pragma once

#include <QString>
#include <QVector>

class EditHistory {
public:
    struct Entry {
        QString text;
        int caret = 0;
        int scroll = 0;
    };

    // Clears the history and starts it with one entry.
    void reset(const QString& text, int caret = 0, int scroll = 0);
    // Appends an entry and makes it the current one.
    void record(const QString& text, int caret, int scroll);
    // One step back or forward (stopping at the first or last entry); returns the entry now current.
    Entry back();
    Entry forward();

    int count() const { return entries_.size(); }
    int current() const { return current_; } // 1-based
    const QString& currentText() const { return currentText_; }
    Entry entry(int index) const; // 0-based
    // Memory the stored changes take, in bytes (an estimate for the benchmark).
    qint64 heldBytes() const;

private:
    // Each entry keeps only what differs from the entry before it in the list: the texts are rebuilt by
    // walking, so a thousand edits of a large script hold a thousand small changes.
    struct Change {
        int position = 0;
        QString removed;  // text of the previous entry at position
        QString inserted; // text of this entry at position
        int caret = 0;
        int scroll = 0;
    };
    void moveTo(int index);

    QVector<Change> entries_;
    int current_ = 0;     // 1-based number of the entry shown
    QString currentText_; // text of entry current_ - 1
    QString lastText_;    // text of the last entry, the base of the next change
};
