// How large a run's texts and lists may grow: far beyond what scripts need, long before a machine runs short
// of memory. A value that would outgrow them ends its statement as an allocation that fails does, with the
// line error " 内存不足".
#pragma once

#include <QString>
#include <QStringList>

// 128 Mi characters (256 MiB): a file of 100 MB is still read as one text, and a text doubled in a loop
// stops at well under two gigabytes of memory in all.
constexpr qint64 kMaxTextChars = qint64(1) << 27;
// 32 Mi entries (a list of ten million short texts is made as in other languages), and as many characters in
// all as the longest text.
constexpr qint64 kMaxListEntries = qint64(1) << 25;
constexpr qint64 kMaxListChars = kMaxTextChars;

// 64 Mi pixels (256 MiB, as much as the longest text): an 8192 x 8192 rectangle of the screen, larger than
// any desktop of several screens. A grab of a larger rectangle, whose pixels past the screen are zero-valued
// anyway, gives the empty picture that one too large for an image gives, instead of gigabytes of zeros.
constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

// Throws std::bad_alloc when a text of that many characters would be too long.
void CheckTextSize(qint64 characters);
// Throws std::bad_alloc when list, with added appended, would hold too many entries or characters.
void CheckListGrowth(const QStringList& list, const QString& added);
// Throws std::bad_alloc when a list of that many entries and characters would be too large.
void CheckListSize(qint64 entries, qint64 characters);
