// The glyph library: a folder of ".bmp" pictures named after the text they stand for, read in the order
// glyphs are tried, and written one glyph at a time.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct Glyph {
    QString name; // the text it stands for; "BlankSpace" stands for one space
    QImage image; // 32-bit, never null
};

// The name reserved for a glyph that stands for one space.
extern const char* const kBlankSpaceGlyph;

// The default library folder: "BmpLibrary" in the program directory, with a trailing separator.
QString DefaultGlyphFolder();

// Every ".bmp" file of the folder (exactly that suffix; hidden files too, symbolic links not) in name order
// without regard to case, then those of each subfolder (not hidden ones) in the same order, recursively.
// Pictures that do not decode, or are larger than a picture may be, are left out.
std::vector<Glyph> LoadGlyphLibrary(const QString& folder);

// Writes the glyph as folder + name + ".bmp", replacing an older one. A name that cannot be a file name on
// every system (a separator, one of : * ? " < > |, a control character, "." or "..") is not written, and
// neither is anything whose save fails; false then.
bool StoreGlyph(const QString& folder, const QString& name, const QImage& glyph);

// Stores glyphs cut from one picture as getbmpchar names them: chars "0" names them by their running number,
// otherwise glyph k is named by character k of chars and glyphs beyond its end are not stored. Returns the
// names of the glyphs stored. stopped, when given, is asked before each glyph: once it answers true, the
// glyphs left are not stored. With first, the glyphs are the picture's from glyph number first on (one text
// line of it, say).
QStringList StoreGlyphs(const QString& folder, const std::vector<QImage>& glyphs, const QString& chars,
                        const std::function<bool()>& stopped = {}, size_t first = 0);
