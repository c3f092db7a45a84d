/*
 * Keeps the slots in a deque and finds them through a hash of pointers into it, which works
 * because appending to a deque leaves its elements where they are.
 */
#include "variablestore.h"

bool IsPlainName(const QString& text) {
    if (text.isEmpty()) return false;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

Variable* VariableTable::slot(const QString& name) {
    if (Variable* found = find(name)) return found;
    entries_.emplace_back();
    Variable* made = &entries_.back();
    made->name = name;
    byName_.insert(name, made);
    // Counted so that resolve() searches by name only while such a slot exists.
    if (!IsPlainName(name)) ++otherNames_;
    return made;
}

Variable* VariableTable::plannedSlot(const QString& name) {
    return IsPlainName(name) ? slot(name) : nullptr;
}

Variable* VariableTable::find(const QString& name) const {
    return byName_.value(name, nullptr);
}

// Each slot is reset in place and gets its name back, so pointers to it stay good.
void VariableTable::clearValues() {
    for (Variable& v : entries_) {
        QString name = std::move(v.name);
        v = Variable();
        v.name = std::move(name);
    }
}

void VariableTable::dropSlots() {
    byName_.clear();
    entries_.clear();
    otherNames_ = 0;
}
