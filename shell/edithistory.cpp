/*
 * Stores a text's history as a chain of differences and rebuilds an entry by applying or undoing
 * them one after another. Recording compares the new text with the last one in the list, while
 * stepping moves a separate current text along the chain. The first entry is a change from nothing
 * to the starting text.
 */
#include "edithistory.h"

void EditHistory::reset(const QString& text, int caret, int scroll) {
    entries_.clear();
    Change first;
    first.inserted = text;
    first.caret = caret;
    first.scroll = scroll;
    entries_.append(first);
    current_ = 1;
    currentText_ = text;
    lastText_ = text;
}

void EditHistory::record(const QString& text, int caret, int scroll) {
    if (entries_.isEmpty()) {
        reset(text, caret, scroll);
        return;
    }
    const int oldSize = lastText_.size();
    const int newSize = text.size();
    int prefix = 0;
    const int limit = qMin(oldSize, newSize);
    // Skipping the common start and end leaves one replaced stretch: "abcd" to "abXd" gives
    // position 2, removed "c", inserted "X".
    while (prefix < limit && lastText_.at(prefix) == text.at(prefix))
        ++prefix;
    int suffix = 0;
    // The suffix may use only what the prefix left, so the two never overlap: "aa" to "aaa" has
    // prefix 2, suffix 0 and inserts "a" at 2.
    while (suffix < limit - prefix && lastText_.at(oldSize - 1 - suffix) == text.at(newSize - 1 - suffix))
        ++suffix;
    Change change;
    change.position = prefix;
    change.removed = lastText_.mid(prefix, oldSize - prefix - suffix);
    change.inserted = text.mid(prefix, newSize - prefix - suffix);
    change.caret = caret;
    change.scroll = scroll;
    entries_.append(change);
    lastText_ = text;
    currentText_ = text;
    current_ = entries_.size();
}

void EditHistory::moveTo(int index) {
    // Walk entry by entry from the one shown: forward applies a change, backward undoes it.
    while (current_ - 1 < index) {
        const Change& c = entries_.at(current_);
        currentText_.replace(c.position, c.removed.size(), c.inserted);
        ++current_;
    }
    while (current_ - 1 > index) {
        const Change& c = entries_.at(current_ - 1);
        currentText_.replace(c.position, c.inserted.size(), c.removed);
        --current_;
    }
}

EditHistory::Entry EditHistory::entry(int index) const {
    // The walk runs on a copy, so the entry shown stays current; index must name an existing
    // entry.
    EditHistory walker = *this;
    walker.moveTo(index);
    return {walker.currentText_, entries_.at(index).caret, entries_.at(index).scroll};
}

EditHistory::Entry EditHistory::back() {
    if (entries_.isEmpty()) return {};
    // current_ counts from 1 and moveTo from 0: entry 3 asks for index 1, and entry 1 for index 0,
    // which moves nothing.
    moveTo(qMax(current_ - 1, 1) - 1);
    const Change& c = entries_.at(current_ - 1);
    return {currentText_, c.caret, c.scroll};
}

EditHistory::Entry EditHistory::forward() {
    if (entries_.isEmpty()) return {};
    moveTo(qMin(current_ + 1, entries_.size()) - 1);
    const Change& c = entries_.at(current_ - 1);
    return {currentText_, c.caret, c.scroll};
}

qint64 EditHistory::heldBytes() const {
    qint64 bytes = (currentText_.capacity() + lastText_.capacity()) * 2;
    for (const Change& c : entries_)
        bytes += sizeof(Change) + (c.removed.capacity() + c.inserted.capacity()) * 2 + 2 * 32;
    return bytes;
}
