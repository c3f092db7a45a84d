/*
 * Loads a folder tree of pictures as glyphs and stores cut glyphs back as such pictures, the
 * file's base name carrying the text a glyph stands for. Loading order matters because the reader
 * takes the first glyph that fits, so entries are sorted here and a folder's own files come before
 * its subfolders'.
 */
#include "glyphlibrary.h"

#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/picturefile.h"
#include "runtime/startupvalues.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// ReadGlyphText turns this name into a single space and compares such a glyph over the full line
// height.
const char* const kBlankSpaceGlyph = "BlankSpace";

namespace {

// Deeper folders than this are not read: a library is a few levels at most, and mounts can make cycles.
constexpr int kMaxFolderDepth = 32;

// Names equal but for case are ordered by their exact characters, "A.bmp" before "a.bmp", so the
// result does not hang on the order the file system lists them in.
QFileInfoList sortedEntries(const QDir& dir, QDir::Filters filters) {
    QFileInfoList entries = dir.entryInfoList(filters, QDir::NoSort);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const int folded = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
    });
    return entries;
}

void loadFolder(const QString& folder, int depth, std::vector<Glyph>& glyphs) {
    const QDir dir(folder);
    for (const QFileInfo& file : sortedEntries(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (file.suffix() != QLatin1String("bmp")) continue;
        // An empty glyph would fit everywhere without using up a column; a huge one would take the memory.
        const QImage image = LoadPictureFile(file.filePath());
        if (image.isNull()) continue;
        // The complete base name keeps inner dots: "a.b.bmp" stands for "a.b".
        glyphs.push_back({file.completeBaseName(), ToWorkingFormat(image)});
    }
    // The starting folder has depth 0, so files at depth 32 are still read but nothing below them.
    if (depth >= kMaxFolderDepth) return;
    for (const QFileInfo& sub : sortedEntries(dir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        loadFolder(sub.filePath(), depth + 1, glyphs);
}

// Refusing separators also keeps a stored glyph inside its folder.
bool isPortableFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c)) return false;
    return true;
}

} // namespace

QString DefaultGlyphFolder() {
    return startupValues().programDirectory + QStringLiteral("BmpLibrary/");
}

std::vector<Glyph> LoadGlyphLibrary(const QString& folder) {
    std::vector<Glyph> glyphs;
    loadFolder(folder, 0, glyphs);
    return glyphs;
}

bool StoreGlyph(const QString& folder, const QString& name, const QImage& glyph) {
    if (!isPortableFileName(name)) return false;
    const QString separator = folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return SavePictureFile(glyph, folder + separator + name + QStringLiteral(".bmp"), "BMP");
}

QStringList StoreGlyphs(const QString& folder, const std::vector<QImage>& glyphs, const QString& chars,
                        const std::function<bool()>& stopped, size_t first) {
    QStringList stored;
    const bool numbered = chars == QLatin1String("0");
    // With first 3, chars "0" names the glyphs "3", "4" and so on; chars "abcd" names the first
    // one "d" and leaves the rest unnamed. A repeated character writes the same file again, so the
    // last glyph stays, and its name is listed for each successful save.
    for (size_t k = 0; k < glyphs.size() && !(stopped && stopped()); ++k) {
        // Glyphs beyond the text's characters are cut (they keep the count) but not stored.
        const size_t number = first + k;
        QString name;
        if (numbered)
            name = QString::number(number);
        else if (number < static_cast<size_t>(chars.size()))
            name = chars.mid(static_cast<int>(number), 1);
        if (!name.isEmpty() && StoreGlyph(folder, name, glyphs[k])) stored << name;
    }
    return stored;
}
