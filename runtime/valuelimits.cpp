#include "valuelimits.h"

#include <new>

namespace {
// The characters of a list are counted when a text this long is added, and after every kCountEvery short
// ones: those add less than kMaxListChars unseen.
constexpr int kCountEvery = 4096;
constexpr qint64 kLongText = kMaxListChars / kCountEvery;
} // namespace

void CheckTextSize(qint64 characters) {
    if (characters > kMaxTextChars) throw std::bad_alloc();
}

void CheckListSize(qint64 entries, qint64 characters) {
    if (entries > kMaxListEntries || characters > kMaxListChars) throw std::bad_alloc();
}

void CheckListGrowth(const QStringList& list, const QString& added) {
    CheckTextSize(added.size());
    if (added.size() < kLongText && (list.size() + 1) % kCountEvery != 0) {
        CheckListSize(list.size() + 1, 0);
        return;
    }
    qint64 characters = added.size();
    for (const QString& entry : list)
        characters += entry.size();
    CheckListSize(list.size() + 1, characters);
}
