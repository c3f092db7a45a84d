// Reading two lines of rendered text: recognisechar (the glyph library read from its folder, the picture
// file decoded, the text read) against the tesseract command on the same picture. Both texts are printed.
// The library is made the way getbmpchar makes it, from a line holding every character. Needs fonts and,
// for the reference, tesseract (bench/setup.sh); no X server: run build/bench/bench_recognisechar.
#include "builtins/screen/glyphcutter.h"
#include "builtins/screen/glyphlibrary.h"
#include "builtins/screen/glyphreader.h"
#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/textlines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

const QString kCharacters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
const QStringList kLines{QStringLiteral("the quick brown fox jumps over 13 lazy dogs"),
                         QStringLiteral("pack my box with 24 dozen liquor jugs 5678")};

QFont textFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Black text on white, one character per advance, one line every 34 pixels.
QImage render(const QStringList& lines) {
    const int advance = QFontMetrics(textFont()).horizontalAdvance(QLatin1Char('m'));
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, static_cast<int>(line.size()));
    QImage image(longest * advance + 40, 34 * lines.size() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(textFont());
    painter.setPen(Qt::black);
    for (int row = 0; row < lines.size(); ++row)
        for (int i = 0; i < lines[row].size(); ++i)
            painter.drawText(20 + advance * i, 36 + 34 * row, lines[row].mid(i, 1));
    return image;
}

double medianMs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("BmpLibrary"));
    QDir().mkpath(library);

    // The library: every character cut from one line, as getbmpchar stores it.
    const std::vector<QImage> glyphs = CutGlyphs(render({kCharacters}), 1, 0, 128);
    if (glyphs.size() != static_cast<size_t>(kCharacters.size())) {
        std::printf("the training line cut into %zu glyphs, not %d\n", glyphs.size(), int(kCharacters.size()));
        return 1;
    }
    for (size_t k = 0; k < glyphs.size(); ++k)
        StoreGlyph(library, kCharacters.mid(static_cast<int>(k), 1), glyphs[k]);

    // A space is a blank glyph as high as the line and a little narrower than the advance; lines of
    // another height get theirs in a folder of their own.
    const QImage text = render(kLines);
    const int advance = QFontMetrics(textFont()).horizontalAdvance(QLatin1Char('m'));
    std::set<int> heights;
    QImage prepared = CutBorder(text);
    for (TextLines lines(prepared); lines.atLine(); lines.next())
        heights.insert(lines.line().height());
    for (const int height : heights) {
        QImage blank(advance - 1, height, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const QString folder = library + QStringLiteral("/space%1").arg(height);
        QDir().mkpath(folder);
        StoreGlyph(folder, QString::fromLatin1(kBlankSpaceGlyph), blank);
    }
    const QString picture = dir.filePath(QStringLiteral("text.png"));
    text.save(picture);

    QString ours;
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        ours = ReadGlyphText(QImage(picture), LoadGlyphLibrary(library), 128, 0);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double oursMs = medianMs(times);

    QString theirs;
    times.clear();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"),
                        {picture, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6")});
        if (!tesseract.waitForFinished(60000) || tesseract.exitCode() != 0) break;
        theirs = QString::fromUtf8(tesseract.readAllStandardOutput()).trimmed();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }

    const QString expected = kLines.join(QStringLiteral("\r\n"));
    std::printf("recognisechar, %d glyphs, %dx%d picture of two lines, median ms\n", int(glyphs.size()) + 1,
                text.width(), text.height());
    std::printf("  recognisechar %8.3f ms  %s\n", oursMs, ours == expected ? "exact" : "NOT EXACT");
    std::printf("    %s\n", qPrintable(QString(ours).replace(QStringLiteral("\r\n"), QStringLiteral("\n    "))));
    if (times.empty()) {
        std::printf("  tesseract: not run (bench/setup.sh installs it)\n");
        return 0;
    }
    const double theirsMs = medianMs(times);
    std::printf("  tesseract     %8.3f ms  %s\n", theirsMs,
                theirs == kLines.join(QLatin1Char('\n')) ? "exact" : "not exact");
    std::printf("    %s\n", qPrintable(QString(theirs).replace(QLatin1Char('\n'), QStringLiteral("\n    "))));
    std::printf("  ratio %.1fx (target: exact text, >= 20x)\n", theirsMs / oursMs);
    return 0;
}
