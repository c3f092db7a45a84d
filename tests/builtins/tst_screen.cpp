// The screen statements and functions against the recording platform with a scripted screen: what captrue
// writes, where recognise moves the pointer, recognisechange's baseline, the glyphs getbmpchar stores and
// the text recognisechar reads, and their bad input.
#include "builtins/screen/picturefile.h"
#include "support/platformimage.h"
#include "support/scriptharness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString lastErrorText(const ScriptResult& result) {
    return result.errors.isEmpty() ? QString() : result.errors.last();
}

// Rows of '#' (black), '.' (white) and 'g' (light grey, whitened by thresholds up to 200).
QImage art(const QStringList& rows) {
    // The first row sets the width, so no later row may be longer. An empty list gives an image
    // without pixels.
    QImage image(rows.value(0).size(), rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, rows[y][x] == '#' ? 0xff000000 : rows[y][x] == 'g' ? 0xffd0d0d0 : 0xffffffff);
    return image;
}

QStringList repeated(int count, const QString& row) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows.append(row);
    return rows;
}

// Three glyphs of a small block font, seven rows high.
const QStringList kGlyphA{"#####", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
// Differs from kGlyphA in 12 of its 35 pixels, so the mismatch budgets of at most 2 used below
// cannot confuse the two.
const QStringList kGlyphB{"####.", "#...#", "####.", "#...#", "#...#", "#...#", "####."};
const QStringList kGlyphC{".####", "#....", "#....", "#....", "#....", "#....", ".####"};

// The glyphs side by side with gap blank columns between them, on a white margin of 3 pixels.
QImage line(const QList<QStringList>& glyphs, int gap = 2) {
    int height = 0;
    for (const QStringList& glyph : glyphs)
        height = qMax(height, glyph.size());
    // The rows start empty and grow glyph by glyph. A glyph shorter than the tallest is filled up
    // with blank rows as wide as its first row, which keeps all rows equally long.
    QStringList rows = repeated(height, QString());
    for (int i = 0; i < glyphs.size(); ++i)
        for (int y = 0; y < height; ++y)
            rows[y] += (i ? QString(gap, '.') : QString()) +
                       (y < glyphs[i].size() ? glyphs[i][y] : QString(glyphs[i][0].size(), '.'));
    // The margin adds 6 to each side length: three 5-pixel glyphs with gaps of 2 take 19 columns,
    // so the image is 25 wide and 13 high. The list must hold at least one glyph, as rows[0] is
    // read here.
    QImage image(rows[0].size() + 6, height + 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage inner = art(rows);
    for (int y = 0; y < inner.height(); ++y)
        for (int x = 0; x < inner.width(); ++x)
            image.setPixel(3 + x, 3 + y, inner.pixel(x, y));
    return image;
}

// Lines stacked with three blank rows between them.
QImage stacked(const QList<QImage>& lines) {
    int width = 0, height = 0;
    for (const QImage& l : lines) {
        width = qMax(width, l.width());
        height += l.height();
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The images follow each other directly, so the blank rows between two texts are the margins
    // drawn by line(): three below the upper one and three above the lower one. Three such lines
    // of 7-row glyphs take 39 rows.
    int top = 0;
    for (const QImage& l : lines) {
        for (int y = 0; y < l.height(); ++y)
            for (int x = 0; x < l.width(); ++x)
                image.setPixel(x, top + y, l.pixel(x, y));
        top += l.height();
    }
    return image;
}

// A 200x150 screen: a dark background with a 10x8 picture of distinct colours at (120, 90).
QImage pictureImage() {
    // Red tells the columns apart and green the rows within a column. The largest values are 220,
    // 214 and 153, so no channel overflows.
    QImage picture(10, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(40 + x * 20, 30 + y * 25 + x, 90 + x * y));
    return picture;
}

QImage screenImage() {
    QImage screen(200, 150, QImage::Format_RGB32);
    // The picture's red is at least 40 and the background's is 20, so no pixel of the picture
    // equals the background.
    screen.fill(qRgb(20, 40, 60));
    const QImage picture = pictureImage();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            screen.setPixel(120 + x, 90 + y, picture.pixel(x, y));
    return screen;
}

// Content at the top-left corner of an otherwise white 200x150 screen.
platform::Image onWhiteScreen(const QImage& content) {
    // A null image leaves the screen entirely white. Content must not exceed 200x150, since its
    // pixels are copied without a check.
    QImage screen(200, 150, QImage::Format_RGB32);
    screen.fill(Qt::white);
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x)
            screen.setPixel(x, y, content.pixel(x, y));
    return PlatformImage(screen);
}

// Keeps the pointer moves in the order they were made, so a test can check their number as well as
// their target.
QStringList moves(const platform::fake::FakePlatform& desktop) {
    QStringList found;
    for (const QString& call : CallsOf(desktop))
        if (call.startsWith("movePointer")) found.append(call);
    return found;
}

} // namespace

class ScreenBuiltins : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void captureWritesTheScreen_data();
    void captureWritesTheScreen();
    void captureWritesNothing_data();
    void captureWritesNothing();
    void recognise_data();
    void recognise();
    void recogniseAsStatementAndDouble();
    void recogniseReadsAChangedFileAgain();
    void recogniseErrors_data();
    void recogniseErrors();
    void recogniseChangeKeepsItsBaselineAcrossRuns();
    void glyphsStoredAndReadBack();
    void glyphNames_data();
    void glyphNames();
    void glyphCuts_data();
    void glyphCuts();
    void libraryOrder();
    void readingEdges_data();
    void readingEdges();
    void thousandsOfGlyphs();
    void recogniseCharErrors();
    void pictureBombsAreNeverDecoded();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString library() const { return dir_.filePath("BmpLibrary"); }
    void clearLibrary();
    ScriptResult run(ScriptHarness& harness, const QString& script);

    // The folder goes away with this object. It also serves as the program directory, so a script
    // that names no library folder works with the BmpLibrary inside it.
    QTemporaryDir dir_;
};

void ScreenBuiltins::initTestCase() {
    QVERIFY(dir_.isValid());
    UseProgramDirectory(dir_.path());
    // Both formats are lossless, so the files match the picture on the screen exactly, even with
    // tolerance 0.
    QVERIFY(pictureImage().save(path("picture.png")));
    QVERIFY(pictureImage().save(path("picture.bmp")));
}

void ScreenBuiltins::init() {
    clearLibrary();
}

void ScreenBuiltins::clearLibrary() {
    QDir(library()).removeRecursively();
    // The folder is made again at once, because the tests save glyphs straight into it and
    // QImage::save() creates no folders.
    QDir().mkpath(library());
}

ScriptResult ScreenBuiltins::run(ScriptHarness& harness, const QString& script) {
    harness.desktop.screenWidth = 200;
    harness.desktop.screenHeight = 150;
    // Only an empty screen is filled, so a test may set its own before the first run, and that
    // screen stays for later runs on the same harness.
    if (harness.desktop.screen.pixels.empty()) harness.desktop.screen = PlatformImage(screenImage());
    // Every DIR in the script is replaced, so a script must not use these three capitals for
    // anything else. Expected error texts that quote a path need the same replacement.
    return harness.run(QString(script).replace("DIR", dir_.path()));
}

void ScreenBuiltins::captureWritesTheScreen_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("rect"); // of the screen, as written to the file
    QTest::newRow("whole screen") << "captrue(\"DIR/w.png\")"
                                  << "w.png" << QRect(0, 0, 200, 150);
    // Both corners belong to the rectangle: 131 - 118 + 1 = 14 columns and 99 - 88 + 1 = 12 rows.
    // That is the picture with two pixels of background on each side.
    QTest::newRow("rectangle") << "captrue(118, 88, 131, 99, \"DIR/r.bmp\")"
                               << "r.bmp" << QRect(118, 88, 14, 12);
    QTest::newRow("corners in any order, any letter case") << "captrue(131, 88, 118, 99, \"DIR/r.Png\")"
                                                           << "r.Png" << QRect(118, 88, 14, 12);
    QTest::newRow("one pixel wide") << "captrue(5, 0, 5, 9, \"DIR/o.bmp\")"
                                    << "o.bmp" << QRect(5, 0, 1, 10);
    // Columns 190 to 209 give 20, of which only 10 are on the screen. The file keeps the full
    // size, and the part beyond the edge is expected black.
    QTest::newRow("past the edge at full size") << "captrue(190, 140, 209, 159, \"DIR/e.bmp\")"
                                                << "e.bmp" << QRect(190, 140, 20, 20);
    // The option is matched with its letter case: "CutBorder" has no effect here, while
    // "cutborder" in the tests below does.
    QTest::newRow("other options are ignored") << "captrue(118, 88, 131, 99, \"DIR/c.bmp\", \"CutBorder\")"
                                               << "c.bmp" << QRect(118, 88, 14, 12);
    QTest::newRow("backslashes are separators") << "captrue(0,0,3,3,\"DIR\\b.bmp\")"
                                                << "b.bmp" << QRect(0, 0, 4, 4);
}

void ScreenBuiltins::captureWritesTheScreen() {
    QFETCH(QString, script);
    QFETCH(QString, file);
    QFETCH(QRect, rect);
    ScriptHarness harness;
    // Removing the file first makes sure that the image read back was written by this run.
    QFile::remove(path(file));
    const ScriptResult result = run(harness, script);
    QCOMPARE(lastErrorText(result), QString());
    const QImage written(path(file));
    QCOMPARE(written.size(), rect.size());
    const QImage screen = screenImage();
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            const QPoint at = rect.topLeft() + QPoint(x, y);
            const QRgb expected = screen.rect().contains(at) ? screen.pixel(at) : qRgb(0, 0, 0);
            // The mask drops the alpha byte, which depends on the format the file is loaded in.
            QCOMPARE(written.pixel(x, y) & 0xffffffu, expected & 0xffffffu);
        }
}

void ScreenBuiltins::captureWritesNothing_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    // Cutting the border of a white 10x10 area leaves nothing. That is no error, but no file
    // appears either.
    QTest::newRow("all white and cut to nothing") << "captrue(0, 0, 9, 9, \"DIR/n.bmp\", \"cutborder\")"
                                                  << "n.bmp"
                                                  << "";
    // A file that cannot be written raises no script error, and the absent folder is not created.
    QTest::newRow("no such folder") << "captrue(\"DIR/none/n.png\")"
                                    << "none/n.png"
                                    << "";
    // The width would be 2000000000 + 2000000000 + 1, which does not fit in a 32-bit int.
    QTest::newRow("too large for one image") << "captrue(-2000000000, 0, 2000000000, 5, \"DIR/h.bmp\")"
                                             << "h.bmp"
                                             << "";
    QTest::newRow("jpeg is not jpg") << "captrue(\"DIR/n.jpeg\")"
                                     << "n.jpeg"
                                     << "第1行有误：\"DIR/n.jpeg\" 图片类型不正确,须(bmp,png,jpg)";
    // The error quotes the arguments as the script wrote them, quotation marks included.
    QTest::newRow("cutborder needs bmp")
        << "captrue(0,0,5,5,\"DIR/n.png\",\"cutborder\")"
        << "n.png"
        << "第1行有误：0,0,5,5,\"DIR/n.png\",\"cutborder\" 保存为bmp格式才支持cutborder";
    QTest::newRow("neither form") << "captrue(1,2,\"DIR/n.png\")"
                                  << "n.png"
                                  << "第1行有误：1,2,\"DIR/n.png\" captrue参数不正确";
}

void ScreenBuiltins::captureWritesNothing() {
    QFETCH(QString, script);
    QFETCH(QString, file);
    QFETCH(QString, error);
    ScriptHarness harness;
    QImage white(200, 150, QImage::Format_RGB32);
    // An all-white screen is what lets "cutborder" cut everything away. The other rows do not
    // depend on the content.
    white.fill(Qt::white);
    harness.desktop.screen = PlatformImage(white);
    QElapsedTimer timer;
    timer.start();
    const ScriptResult result = run(harness, script);
    QCOMPARE(lastErrorText(result), QString(error).replace("DIR", dir_.path()));
    QVERIFY(!QFile::exists(path(file)));
    // The limit is for the oversized rectangle, which has to be given up rather than walked
    // through column by column.
    QVERIFY(timer.elapsed() < 5000);
}

void ScreenBuiltins::recognise_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("screenChange"); // "", "light" or "two off"
    QTest::addColumn<int>("found");
    // The picture's centre on the screen: (120 + 10 / 2, 90 + 8 / 2).
    QTest::newRow("path only") << "recognise(\"DIR/picture.png\")"
                               << "" << 1;
    QTest::newRow("bitmap file") << "recognise(\"DIR/picture.bmp\")"
                                 << "" << 1;
    QTest::newRow("bounds around it") << "recognise(110, 80, 140, 100, \"DIR/picture.png\")"
                                      << "" << 1;
    QTest::newRow("corners in any order") << "recognise(140, 80, 110, 100, \"DIR/picture.png\")"
                                          << "" << 1;
    // The picture covers columns 120 to 129, and 120 + 10 = 130 is not less than the bound, so
    // this position is not tried.
    QTest::newRow("flush against the right bound") << "recognise(110, 80, 130, 100, \"DIR/picture.png\")"
                                                   << "" << 0;
    QTest::newRow("equal corners widen to the edges") << "recognise(120, 90, 120, 90, \"DIR/picture.png\")"
                                                      << "" << 1;
    QTest::newRow("bounds far outside the screen")
        << "recognise(-2147483647, -5, 2147483647, 100000, \"DIR/picture.png\")"
        << "" << 1;
    QTest::newRow("light pixels differ") << "recognise(\"DIR/picture.png\")"
                                         << "light" << 0;
    QTest::newRow("whitened with a threshold") << "recognise(\"DIR/picture.png\", 200)"
                                               << "light" << 1;
    // Together with the row above, this shows that a threshold of 255 leaves the two light shades
    // different, while 200 turns both white.
    QTest::newRow("threshold 255 does not whiten") << "recognise(\"DIR/picture.png\", 255)"
                                                   << "light" << 0;
    // The numbers after the path are threshold, tolerance and budget. Two pixels differ, one more
    // than this budget allows.
    QTest::newRow("two pixels off") << "recognise(\"DIR/picture.png\", 0, 0, 1)"
                                    << "two off" << 0;
    QTest::newRow("within the tolerance") << "recognise(\"DIR/picture.png\", 0, 6)"
                                          << "two off" << 1;
    QTest::newRow("within the budget") << "recognise(\"DIR/picture.png\", 0, 0, 2)"
                                       << "two off" << 1;
    QTest::newRow("eight arguments") << "recognise(0, 0, 200, 150, \"DIR/picture.png\", 0, 0, 2)"
                                     << "two off" << 1;
    QTest::newRow("seven arguments") << "recognise(0, 0, 200, 150, \"DIR/picture.png\", 0, 6)"
                                     << "two off" << 1;
}

void ScreenBuiltins::recognise() {
    QFETCH(QString, call);
    QFETCH(QString, screenChange);
    QFETCH(int, found);
    QImage screen = screenImage();
    // The channels differ by 10, 20 and 10, so without whitening the pixel at (120 + 2, 90 + 3) is
    // a mismatch under tolerance 0.
    if (screenChange == "light") { // a light pixel of another light shade, at the picture's (2, 3)
        QImage picture = pictureImage();
        picture.setPixel(2, 3, qRgb(230, 230, 230));
        picture.save(path("light.png"));
        screen.setPixel(122, 93, qRgb(240, 250, 220));
        call.replace("picture.png", "light.png");
    } else if (screenChange == "two off") {
        // Only green changes, by 5 here and by 6 in the next line. Tolerance 6 therefore just
        // covers both pixels, and with tolerance 0 they use up a budget of 2.
        screen.setPixel(121, 91, screen.pixel(121, 91) + 0x000500);
        screen.setPixel(125, 95, screen.pixel(125, 95) - 0x000600);
    }
    ScriptHarness harness;
    harness.desktop.screen = PlatformImage(screen);
    const ScriptResult result = run(harness, "int r = " + call + "\nprintf(r)");
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(result.printed, QStringList{QString::number(found)});
    // A hit moves the pointer exactly once, to the picture's centre, and a miss leaves it where it
    // is.
    QCOMPARE(moves(harness.desktop), found ? QStringList{"movePointer 125 94"} : QStringList{});
}

void ScreenBuiltins::recogniseReadsAChangedFileAgain() {
    // A run keeps what it worked out from a picture file; replaced by another picture, the file is read anew.
    QImage other(12, 6, QImage::Format_RGB32);
    other.fill(qRgb(250, 0, 250)); // nowhere on the screen
    QVERIFY(other.save(path("other.png")));
    QFile::remove(path("kept.png"));
    QVERIFY(QFile::copy(path("picture.png"), path("kept.png")));
    ScriptHarness harness;
    const ScriptResult result = run(harness, "string p = \"DIR/kept.png\"\n"
                                             "int a = recognise(p)\nint b = recognise(p)\n"
                                             "filecopy(\"DIR/other.png\", p)\nint c = recognise(p)\n"
                                             "filecopy(\"DIR/picture.png\", p)\nint d = recognise(p)\n"
                                             "printf(a + \",\" + b + \",\" + c + \",\" + d)");
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(result.printed, QStringList{"1,1,0,1"});
}

void ScreenBuiltins::recogniseAsStatementAndDouble() {
    ScriptHarness harness;
    QElapsedTimer timer;
    timer.start();
    // A path with slashes goes into a variable: an arithmetic expression would divide at them.
    const ScriptResult result = run(harness, "recognise(\"DIR/picture.png\")\n"
                                             "string p = \"DIR/picture.png\"\n"
                                             "double d = recognise(p) / 4\n"
                                             "printf(d)\n"
                                             "if(recognise(\"DIR/picture.png\", 0, 0, 0) == 1)\n{\nprintf(\"yes\")\n}");
    QVERIFY(timer.elapsed() >= 50); // the statement's pause
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(result.printed, (QStringList{"0.25", "yes"}));
    // Each of the three uses moves the pointer: as a statement, inside an arithmetic expression
    // and in a condition.
    QCOMPARE(moves(harness.desktop).size(), 3);
}

void ScreenBuiltins::recogniseErrors_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::newRow("nine arguments") << "int r = recognise(1,2,3,4,5,6,7,8,9)"
                                    << "第1行有误：1,2,3,4,5,6,7,8,9 图片位置识别需1-8个参数";
    // The path is put together by the script and the error shows the joined result, so the message
    // quotes the value and not the expression.
    QTest::newRow("no such picture") << "int r = recognise(\"DIR/\" + \"none.png\")"
                                     << "第1行有误：DIR/none.png 图片不存在!";
    QTest::newRow("a folder is no picture") << "int r = recognise(\"DIR\")"
                                            << "第1行有误：DIR 图片不存在!";
    // A file that exists but holds no picture gives 0 without an error, unlike a path where there
    // is no file.
    QTest::newRow("a file that does not decode") << "int r = recognise(\"DIR/garbage.png\")\nprintf(r)"
                                                 << "";
    QTest::newRow("an empty file") << "int r = recognise(\"DIR/empty.png\")\nprintf(r)"
                                   << "";
    QTest::newRow("larger than the screen") << "int r = recognise(\"DIR/huge.png\")\nprintf(r)"
                                            << "";
    // The picture is on the screen, and with zeros for these three numbers it is found. The result
    // 0 shows that the negatives are not all taken as zero.
    QTest::newRow("negative tolerance and budget") << "int r = recognise(\"DIR/picture.png\", -3, -1, -7)\nprintf(r)"
                                                   << "";
}

void ScreenBuiltins::recogniseErrors() {
    QFETCH(QString, script);
    QFETCH(QString, error);
    WriteFile(dir_.path(), "garbage.png", "not a picture at all");
    WriteFile(dir_.path(), "empty.png", "");
    // At 300 columns the picture is wider than the 200-pixel screen, so it fits nowhere, whatever
    // its pixels are.
    QImage(300, 20, QImage::Format_RGB32).save(path("huge.png"));
    ScriptHarness harness;
    const ScriptResult result = run(harness, script);
    QCOMPARE(lastErrorText(result), QString(error).replace("DIR", dir_.path()));
    // The rows that expect an error contain no printf, so nothing is printed. The others print the
    // 0 that recognise returned.
    QCOMPARE(result.printed, error.isEmpty() ? QStringList{"0"} : QStringList{});
    QVERIFY(moves(harness.desktop).isEmpty());
}

// The baseline belongs to the process: this is the only test that calls recognisechange.
void ScreenBuiltins::recogniseChangeKeepsItsBaselineAcrossRuns() {
    ScriptHarness harness;
    // Each call's value, printed.
    const auto values = [&](const QStringList& calls) {
        // All calls of one list run in a single script, while each use of values() is a new run.
        // This separates what lasts within a run from what lasts between runs.
        QString script = "int c = 0";
        for (const QString& call : calls)
            script += "\nc = " + call + "\nprintf(c)";
        return run(harness, script).printed;
    };
    const QString call = "recognisechange(0, 0, 19, 19, 0)";
    QCOMPARE(values({call}), QStringList{"0"}); // the first call takes the baseline
    QCOMPARE(values({call}), QStringList{"0"}); // a new run keeps it
    QImage changed = screenImage();
    // (19, 19) is the last pixel of the rectangle, so the change is noticed only if the second
    // corner is included.
    changed.setPixel(19, 19, qRgb(255, 0, 0));
    harness.desktop.screen = PlatformImage(changed);
    // The first call sees the change and takes the new screen as its baseline, so the second finds
    // nothing different.
    QCOMPARE(values({call, call}), (QStringList{"1", "0"}));
    // Another rectangle differs in size, and becomes the baseline.
    QCOMPARE(values({"recognisechange(0, 0, 9, 9, -5)", call}), (QStringList{"1", "1"}));
    QElapsedTimer timer;
    timer.start();
    // The last argument is a pause in milliseconds. The baseline was taken from the same rectangle
    // just before, so the value is 0.
    QCOMPARE(values({"recognisechange(0, 0, 19, 19, 120)"}), QStringList{"0"});
    QVERIFY(timer.elapsed() >= 120);
    QCOMPARE(lastErrorText(run(harness, "int c = recognisechange(1, 2, 3, 4)")),
             QString("第1行有误：recognisechange(1, 2, 3, 4) recognisechange需5个参数"));
    QCOMPARE(lastErrorText(run(harness, "int c = recognisechange()")),
             QString("第1行有误：recognisechange() recognisechange需5个参数"));
}

void ScreenBuiltins::glyphsStoredAndReadBack() {
    ScriptHarness harness;
    harness.desktop.screen = onWhiteScreen(line({kGlyphA, kGlyphB, kGlyphC}));
    // The four numbers after the rectangle are the least span, the width limit, where 0 stands for
    // the line's height, and the whitening threshold, with the names in between left to the last
    // argument. The rows 0 to 12 hold the whole 13-row line.
    ScriptResult result = run(harness, "getbmpchar(0, 0, 30, 12, 1, 0, 128, \"abc\")");
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(QDir(library()).entryList(QDir::Files), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // The stored glyph has exactly the ink's size, without margin or gap. The conversion is needed
    // because QImage treats images of different formats as unequal.
    QCOMPARE(QImage(library() + "/b.bmp").convertToFormat(QImage::Format_RGB32), art(kGlyphB));

    // Another text in the same glyphs, on two lines, and a line where nothing fits.
    const QImage text =
        stacked({line({kGlyphC, kGlyphA, kGlyphB}), line({kGlyphB, kGlyphB}, 4), line({repeated(7, "#.#.#")})});
    text.save(path("text.png"));
    harness.desktop.screen = onWhiteScreen(text);
    // The first call reads the screen with the default library, the second a file with the folder
    // named. Both must give the same text.
    result = run(harness, "printf(recognisechar(0, 0, 40, 38, 128, 0))\n"
                          "printf(recognisechar(\"DIR/text.png\", 128, 0, \"DIR\\BmpLibrary\"))");
    QCOMPARE(lastErrorText(result), QString());
    // The breaks stand between lines: "cab", "bb" and an empty third line, whose pattern fits no
    // glyph, need two of them.
    QCOMPARE(result.printed, (QStringList{"cab\r\nbb\r\n", "cab\r\nbb\r\n"}));
}

void ScreenBuiltins::glyphNames_data() {
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("fewer characters than glyphs") << "ab" << QStringList{"a.bmp", "b.bmp"};
    // A single "0" starts a count, one number per glyph: three on the first line and two on the
    // second make 0 to 4.
    QTest::newRow("numbered") << "0" << QStringList{"0.bmp", "1.bmp", "2.bmp", "3.bmp", "4.bmp"};
    // The characters "/" and "?" leave no file behind, and the names around them are still used.
    QTest::newRow("a name that cannot be a file name") << "a/c?d" << QStringList{"a.bmp", "c.bmp", "d.bmp"};
}

void ScreenBuiltins::glyphNames() {
    QFETCH(QString, chars);
    QFETCH(QStringList, files);
    ScriptHarness harness;
    // Two lines: the numbers count on across them.
    harness.desktop.screen = onWhiteScreen(stacked({line({kGlyphA, kGlyphB, kGlyphC}), line({kGlyphC, kGlyphA})}));
    const ScriptResult result = run(harness, "getbmpchar(0, 0, 60, 30, 1, 0, 128, \"" + chars + "\")");
    QCOMPARE(lastErrorText(result), QString());
    // Hidden files are listed too, so a file whose name begins with a dot would not go unnoticed.
    QCOMPARE(QDir(library()).entryList(QDir::Files | QDir::Hidden), files);
}

void ScreenBuiltins::glyphCuts_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("minSpan");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QList<int>>("widths"); // of the stored glyphs, in order
    const QStringList twoStrokes{"#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#"};
    QTest::newRow("every blank column closes") << twoStrokes << 1 << 0 << QList<int>{1, 1};
    // The blank columns come while the glyph is narrower than 4, so they do not close it and both
    // strokes end up in one glyph.
    QTest::newRow("a wider span keeps strokes together") << twoStrokes << 4 << 0 << QList<int>{4};
    const QStringList bar{"##########", "##########", "##########", "##########",
                          "##########", "##########", "##########"};
    // Seven rows make the limit 7, so the ten solid columns are cut into 7 and 3.
    QTest::newRow("the height is the width limit") << bar << 1 << 0 << QList<int>{7, 3};
    // With a limit of 4 the ten columns give 4, 4 and 2, and no column is lost at a cut.
    QTest::newRow("joined at the limit") << bar << 1 << 4 << QList<int>{4, 4, 2};
    const QStringList diagonal{"#......", ".#.....", "..#....", "...#...", "....#..", ".....#.", "......#"};
    // Neighbouring columns touch only at the corners of their pixels, which is enough to count as
    // joined: seven columns give 3, 3 and 1.
    QTest::newRow("ink touching the column before joins") << diagonal << 1 << 3 << QList<int>{3, 3, 1};
    const QStringList apart{"#.#.#.#", "#.#.#.#", "#.#.#.#", "#.#.#.#", "#.#.#.#", "#.#.#.#", "#.#.#.#"};
    // The least span of 3 keeps the first blank column from closing the glyph, but the limit of 2
    // is then reached. The blank column is not stored, so each glyph is one column wide.
    QTest::newRow("blank at the limit starts the next glyph") << apart << 3 << 2 << QList<int>{1, 1, 1, 1};
    const QStringList dots{"#.#.#", ".....", ".....", ".....", ".....", ".....", "#.#.#"};
    QTest::newRow("a one-column limit still moves on") << dots << 9 << 1 << QList<int>{1, 1, 1};
    // Six rows of ink are too low for a text line, so nothing is stored.
    QTest::newRow("lower than seven rows")
        << QStringList{"###", "###", "###", "###", "###", "###"} << 1 << 0 << QList<int>{};
}

void ScreenBuiltins::glyphCuts() {
    QFETCH(QStringList, rows);
    QFETCH(int, minSpan);
    QFETCH(int, maxWidth);
    QFETCH(QList<int>, widths);
    ScriptHarness harness;
    harness.desktop.screen = onWhiteScreen(line({rows}));
    QElapsedTimer timer;
    timer.start();
    const ScriptResult result =
        run(harness, QString("getbmpchar(0, 0, 30, 12, %1, %2, 128, \"0\")").arg(minSpan).arg(maxWidth));
    // The limit catches cutting that stops advancing, which the one-column limit is there to
    // provoke.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(lastErrorText(result), QString());
    QList<int> stored;
    // The name "0" numbers the glyphs, so the widths come back in the order they were cut. The
    // loop ends at the first missing number.
    for (int k = 0; QFile::exists(QString("%1/%2.bmp").arg(library()).arg(k)); ++k)
        stored.append(QImage(QString("%1/%2.bmp").arg(library()).arg(k)).width());
    QCOMPARE(stored, widths);
}

void ScreenBuiltins::libraryOrder() {
    ScriptHarness harness;
    const QImage a = art(kGlyphA);
    a.save(library() + "/Z.bmp");
    a.save(library() + "/y.bmp"); // y before Z without regard to case
    a.save(library() + "/A.BMP"); // only ".bmp" counts
    QDir().mkpath(library() + "/sub");
    art(kGlyphB).save(library() + "/sub/a.bmp"); // subfolders after the files
    art(kGlyphB).save(library() + "/x.bmp", "PNG");
    WriteFile(library(), "b.bmp", "does not decode"); // skipped, not an empty glyph that fits everywhere
    WriteFile(library(), "c.png", "");
    harness.desktop.screen = onWhiteScreen(line({kGlyphA, kGlyphB}));
    ScriptResult result = run(harness, "printf(recognisechar(0, 0, 40, 12, 128, 0))");
    // kGlyphA reads as "y", not "Z" or "A", and kGlyphB as "x" from the library folder itself, not
    // "a" from the subfolder. The first file that fits wins.
    QCOMPARE(result.printed, QStringList{"yx"}); // a PNG named .bmp decodes all the same
    QFile::remove(library() + "/x.bmp");
    result = run(harness, "printf(recognisechar(0, 0, 40, 12, 128, 0))");
    // With x.bmp gone the subfolder's glyph is the only one left that fits. The change also shows
    // that the second run does not rely on the earlier file list.
    QCOMPARE(result.printed, QStringList{"ya"});
}

void ScreenBuiltins::readingEdges_data() {
    QTest::addColumn<QImage>("screen");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("text");
    // The middle glyph is seven blank columns and there is no gap, so the ink of A and B lies
    // exactly seven columns apart.
    const QImage spaced = line({kGlyphA, repeated(7, "......."), kGlyphB}, 0);
    QTest::newRow("blank columns skipped without a space glyph") << spaced << "128, 0, \"DIR/plain\""
                                                                 << "ab";
    // The library's blank image is 7x7, the same size as the space on the screen, and reads as one
    // space. The white margins around the text add none.
    QTest::newRow("a space glyph of the line's height") << spaced << "128, 0, \"DIR/spaces\""
                                                        << "a b";
    // Both lines are found although no glyph can be read, so the result is two empty texts and the
    // break between them.
    QTest::newRow("an empty library") << stacked({line({kGlyphA}), line({kGlyphA})}) << "128, 0, \"DIR/none\""
                                      << "\r\n";
    // The grey pixels are 208 in each channel, above the threshold of 200, so they turn white and
    // the shape is a plain A.
    QTest::newRow("light grey whitened away")
        << line({{"#####", "#ggg#", "#ggg#", "#####", "#...#", "#...#", "#...#"}}) << "200, 0, \"DIR/plain\""
        << "a";
    // Two extra black pixels make two mismatches, exactly the budget. The next row allows one and
    // reads nothing.
    QTest::newRow("mismatches within the budget")
        << line({{"#####", "#.#.#", "#...#", "#####", "#...#", "#.#.#", "#...#"}}) << "128, 2, \"DIR/plain\""
        << "a";
    QTest::newRow("beyond the budget") << line({{"#####", "#.#.#", "#...#", "#####", "#...#", "#.#.#", "#...#"}})
                                       << "128, 1, \"DIR/plain\""
                                       << "";
    QTest::newRow("all white") << QImage() << "128, 0, \"DIR/plain\""
                               << "";
}

void ScreenBuiltins::readingEdges() {
    QFETCH(QImage, screen);
    QFETCH(QString, arguments);
    QFETCH(QString, text);
    // Both folders are rebuilt for each row with the same two letters. Only "spaces" gets the
    // blank glyph, so one screen can give two different texts.
    for (const QString& folder : {"plain", "spaces"}) {
        QDir(path(folder)).removeRecursively();
        QDir().mkpath(path(folder));
        art(kGlyphA).save(path(folder) + "/a.bmp");
        art(kGlyphB).save(path(folder) + "/b.bmp");
    }
    QImage blank(7, 7, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(path("spaces") + "/BlankSpace.bmp");
    ScriptHarness harness;
    harness.desktop.screen = onWhiteScreen(screen);
    const ScriptResult result =
        run(harness, "string s = recognisechar(0, 0, 49, 29, " + arguments + ")\nprintf(s + \"|\")");
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(result.printed, QStringList{text + "|"});
}

void ScreenBuiltins::thousandsOfGlyphs() {
    const QImage glyph = art(kGlyphC);
    for (int i = 0; i < 3000; ++i)
        glyph.save(QString("%1/n%2.bmp").arg(library()).arg(i, 4, 10, QChar('0')));
    // This name sorts after the 3000 others, so reading each A means rejecting all of them first.
    art(kGlyphA).save(library() + "/zz.bmp");
    ScriptHarness harness;
    harness.desktop.screen = onWhiteScreen(line({kGlyphA, kGlyphC, kGlyphA}));
    QElapsedTimer timer;
    // The clock starts after the files are saved, so the limit covers only loading the library and
    // reading.
    timer.start();
    const ScriptResult result = run(harness, "printf(recognisechar(0, 0, 40, 12, 128, 0))");
    // Identical glyphs are settled by order, so C is n0000, and the whole file name without its
    // ending goes into the text.
    QCOMPARE(result.printed, QStringList{"zzn0000zz"});
    QVERIFY(timer.elapsed() < 30000);
}

void ScreenBuiltins::recogniseCharErrors() {
    ScriptHarness harness;
    ScriptResult result = run(harness, "printf(recognisechar(1, 2))");
    // Called as a function, the error quotes the whole call. As a statement, getbmpchar below
    // quotes only its arguments.
    QCOMPARE(lastErrorText(result), QString("第1行有误：recognisechar(1, 2) recognisechar参数不正确"));
    result = run(harness, "printf(recognisechar(\"DIR/none.png\", 128, 0) + \"|\")");
    QCOMPARE(lastErrorText(result), QString());
    // A missing picture gives an empty text and no error, whereas recognise reports one.
    QCOMPARE(result.printed, QStringList{"|"});
    result = run(harness, "getbmpchar(1, 2, 3)");
    QCOMPARE(lastErrorText(result), QString("第1行有误：1, 2, 3 getbmpchar参数不正确"));
    result = run(harness, "getbmpchar(\"DIR/none.png\", 1, 0, 128, \"abc\")");
    QCOMPARE(lastErrorText(result), QString());
    // init() left the library empty, so this also shows that no glyph was stored for the missing
    // picture.
    QVERIFY(QDir(library()).isEmpty());
}

// A small file that declares more pixels than a grab may have (8193 x 8193) is refused before it is decoded:
// recognise does not find it, getbmpchar stores nothing, recognisechar reads nothing, the library leaves it out.
void ScreenBuiltins::pictureBombsAreNeverDecoded() {
    const QImage glyph = line({kGlyphA});
    QImage bomb(8193, 8193, QImage::Format_Mono);
    bomb.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    bomb.fill(0);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (glyph.pixel(x, y) != 0xffffffff) bomb.setPixel(x, y, 1);
    QVERIFY(bomb.save(path("bomb.png")));
    QVERIFY(QFileInfo(path("bomb.png")).size() < 100000);
    QVERIFY(glyph.save(path("a.png")));
    QVERIFY(LoadPictureFile(path("bomb.png")).isNull());
    QCOMPARE(LoadPictureFile(path("a.png")).size(), glyph.size());

    ScriptHarness harness;
    ScriptResult result = run(harness, "getbmpchar(\"DIR/a.png\", 1, 0, 128, \"a\")\n"
                                       "printf(recognisechar(\"DIR/a.png\", 128, 0) + \"|\")\n"
                                       "printf(recognisechar(\"DIR/bomb.png\", 128, 0) + \"|\")\n"
                                       "getbmpchar(\"DIR/bomb.png\", 1, 0, 128, \"b\")\n"
                                       "int found = recognise(\"DIR/bomb.png\")\nprintf(found)");
    QCOMPARE(lastErrorText(result), QString());
    QCOMPARE(result.printed, (QStringList{"a|", "|", "0"}));
    QCOMPARE(QDir(library()).entryList(QDir::Files), QStringList{"a.bmp"});
    QVERIFY(QFile::copy(path("bomb.png"), library() + "/b.bmp")); // read by its content, whatever its name
    result = run(harness, "printf(recognisechar(\"DIR/a.png\", 128, 0))");
    QCOMPARE(result.printed, QStringList{"a"});
}

QTEST_GUILESS_MAIN(ScreenBuiltins)
#include "tst_screen.moc"
