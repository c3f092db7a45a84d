// The shared image operations: the border and line cutters on small drawn images, whitening's weights at
// their edges, the rectangle rule of screen grabs, and the line walker against the cutters it stands for.
#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/textlines.h"
#include "platform/fake/fakeplatform.h"

#include <QRandomGenerator>
#include <QtTest>
#include <climits>
#include <functional>

namespace {

// Rows of '#' (black), '.' (white) and 'o' (off-white, 254).
QImage art(const QStringList& rows) {
    // The first row sets the width, so all rows must be equally long: a shorter one would leave
    // pixels unset. An empty list gives a null image, because value(0) is then an empty string.
    QImage image(rows.value(0).size(), rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, rows[y][x] == '#' ? 0xff000000 : rows[y][x] == 'o' ? 0xfffefefe : 0xffffffff);
    return image;
}

// The reverse of art, so that a failed comparison shows readable rows. A null image gives an empty
// list, which is how the tables write "nothing"; an unexpected colour becomes '?' and can match no
// expected row.
QStringList rowsOf(const QImage& image) {
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y) & 0xffffff;
            row += pixel == 0 ? '#' : pixel == 0xfefefe ? 'o' : pixel == 0xffffff ? '.' : '?';
        }
        rows.append(row);
    }
    return rows;
}

using Cutter = std::function<QImage(const QImage&)>;

} // namespace

// Lets a test table store a Cutter in a column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Cutter)

class ImagePrimitives : public QObject {
    Q_OBJECT
private slots:
    void cutters_data();
    void cutters();
    void whitening_data();
    void whitening();
    void lightTableAgreesWithTheWeights();
    void grabRectangleRule();
    void borderCutIsTheFourCutters();
    void lineWalkerCutsAsTheCutters();
};

// The cutters differ on an image without ink: top and left return it unchanged, bottom keeps row 0
// and right leaves nothing. Code that chains them depends on these results, so each has its own
// row here.
void ImagePrimitives::cutters_data() {
    QTest::addColumn<Cutter>("cut");
    QTest::addColumn<QStringList>("image");
    QTest::addColumn<QStringList>("expected");
    const QStringList twoLines{"....", ".#..", "..#.", "....", "#...", "....", "...."};
    const QStringList white{"...", "..."};
    QTest::newRow("top") << Cutter(CutBorderTop) << twoLines
                         << QStringList{".#..", "..#.", "....", "#...", "....", "...."};
    QTest::newRow("top, no ink") << Cutter(CutBorderTop) << white << white;
    QTest::newRow("bottom") << Cutter(CutBorderBottom) << twoLines
                            << QStringList{"....", ".#..", "..#.", "....", "#..."};
    QTest::newRow("bottom, no ink: row 0") << Cutter(CutBorderBottom) << white << QStringList{"..."};
    QTest::newRow("left") << Cutter(CutBorderLeft) << QStringList{"..#", "...", ".#."} << QStringList{".#", "..", "#."};
    QTest::newRow("left, no ink") << Cutter(CutBorderLeft) << white << white;
    QTest::newRow("right") << Cutter(CutBorderRight) << QStringList{"#...", "..#."} << QStringList{"#..", "..#"};
    QTest::newRow("right, no ink: nothing") << Cutter(CutBorderRight) << white << QStringList{};
    QTest::newRow("all four") << Cutter(CutBorder) << QStringList{".....", "..#..", ".#...", "....."}
                              << QStringList{".#", "#."};
    QTest::newRow("all four, no ink: nothing") << Cutter(CutBorder) << white << QStringList{};
    QTest::newRow("all four, nothing to cut")
        << Cutter(CutBorder) << QStringList{"#..", "..#"} << QStringList{"#..", "..#"};
    // Only pure white counts as margin. A pixel of 254 is ink to the cutters, so nothing is cut
    // here.
    QTest::newRow("off-white margins stay")
        << Cutter(CutBorder) << QStringList{"ooo", "o#o", "ooo"} << QStringList{"ooo", "o#o", "ooo"};
    // The line starts at the first row with ink and ends before the next blank row: rows 1 and 2
    // of twoLines, without the blank rows around them.
    QTest::newRow("first line") << Cutter(TakeFirstLine) << twoLines << QStringList{".#..", "..#."};
    QTest::newRow("first line without a blank row")
        << Cutter(TakeFirstLine) << QStringList{"#.", ".#"} << QStringList{"#.", ".#"};
    QTest::newRow("first line of white: row 0") << Cutter(TakeFirstLine) << white << QStringList{"..."};
    // Rows 0 to 2 go, and the blank row 3 that ended the line stays on top. A caller that wants
    // the next line at the top must use CutBorderTop afterwards.
    QTest::newRow("drop first line") << Cutter(DropFirstLine) << twoLines
                                     << QStringList{"....", "#...", "....", "...."};
    QTest::newRow("drop the only line: nothing")
        << Cutter(DropFirstLine) << QStringList{"...", "#..", ".#."} << QStringList{};
    // Even without ink one row is removed, so a loop that keeps dropping lines always comes to an
    // end.
    QTest::newRow("drop from white: row 0 goes")
        << Cutter(DropFirstLine) << QStringList{"...", "...", "..."} << QStringList{"...", "..."};
}

void ImagePrimitives::cutters() {
    QFETCH(Cutter, cut);
    QFETCH(QStringList, image);
    QFETCH(QStringList, expected);
    QCOMPARE(rowsOf(cut(art(image))), expected);
    // A null image has to pass through every cutter, since one cutter's empty result may be the
    // next one's input.
    QVERIFY(cut(QImage()).isNull());
}

void ImagePrimitives::whitening_data() {
    QTest::addColumn<QRgb>("pixel");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<bool>("whitened");
    // Green weighs 0.578: pure green 100 is 57.8 grey (it would be 58.7 with 0.587).
    QTest::newRow("green 100 at 57") << qRgb(0, 100, 0) << 57 << true;
    QTest::newRow("green 100 at 58") << qRgb(0, 100, 0) << 58 << false;
    // Blue 100 weighs 11.4, which is below 12, so the pixel stays as it is.
    QTest::newRow("blue 0.114") << qRgb(0, 0, 100) << 12 << false;
    QTest::newRow("red 0.299") << qRgb(100, 0, 0) << 29 << true;
    QTest::newRow("grey 100 is 99.1") << qRgb(100, 100, 100) << 99 << true;
    QTest::newRow("grey 100 at 100") << qRgb(100, 100, 100) << 100 << false;
    QTest::newRow("white stays white at 255") << qRgb(255, 255, 255) << 255 << false; // 252.7 grey
    // Black has grey 0 and is still whitened at threshold 0: a pixel whose grey equals the
    // threshold counts as light.
    QTest::newRow("everything at 0") << qRgb(0, 0, 0) << 0 << true;
    QTest::newRow("nothing above 255") << qRgb(255, 255, 255) << 300 << false;
}

void ImagePrimitives::whitening() {
    QFETCH(QRgb, pixel);
    QFETCH(int, threshold);
    QFETCH(bool, whitened);
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, pixel);
    // This neighbour has a grey of about 1.8 (0.299 + 1.156 + 0.342). It must survive thresholds
    // above 2, while at 0 it is whitened too, which is why the check below is conditional.
    image.setPixel(1, 0, qRgb(1, 2, 3));
    WhitenLight(image, threshold);
    QCOMPARE(image.pixel(0, 0), whitened ? 0xffffffffu : pixel);
    if (threshold > 2) QCOMPARE(image.pixel(1, 0), qRgb(1, 2, 3)); // dark pixels are not turned black
}

// Every colour, at thresholds around the places where rounding could tip the balance.
void ImagePrimitives::lightTableAgreesWithTheWeights() {
    // Pairs such as 57 and 58 or 99 and 100 lie on either side of a grey value from the whitening
    // table, and 252 and 253 enclose white's 252.7. At -3 every colour is light.
    for (const int threshold : {-3, 0, 1, 57, 58, 99, 100, 128, 200, 252, 253, 254, 255}) {
        const LightTest light(threshold);
        // All 16,777,216 colours are tried at each threshold, so the loop compares directly and
        // builds the message only on a mismatch.
        for (QRgb colour = 0; colour < 0x1000000u; ++colour)
            if (light(colour) != IsLight(colour, threshold))
                QFAIL(qPrintable(QString("colour %1 at %2").arg(colour, 6, 16, QChar('0')).arg(threshold)));
    }
    // The same grey of 99.1 in 250,000 pixels and in 25: the result may not depend on the image's
    // size. The last pixel is checked to show that the whole image was covered.
    QImage large(500, 500, QImage::Format_RGB32), small(5, 5, QImage::Format_RGB32);
    large.fill(qRgb(100, 100, 100));
    small.fill(qRgb(100, 100, 100));
    WhitenLight(large, 99);
    WhitenLight(small, 99);
    QCOMPARE(large.pixel(499, 499), 0xffffffffu);
    QCOMPARE(small.pixel(4, 4), 0xffffffffu);
}

void ImagePrimitives::grabRectangleRule() {
    platform::fake::FakePlatform desktop;
    desktop.screenWidth = 4;
    desktop.screenHeight = 3;
    desktop.screen = {4, 3, {}};
    // Pixel number i, counted row by row, has i in all three colour channels, so a grabbed pixel
    // tells where it came from.
    for (std::uint32_t i = 0; i < 12; ++i)
        desktop.screen.pixels.push_back(0xff000000u | (i * 0x10101u));
    QImage a, b;
    // The first call has its y corners reversed, the second its x corners. Both mean columns 2 to
    // 5 and rows 0 to 1.
    QCOMPARE(GrabScreenRect(desktop, 2, 1, 5, 0, a), platform::Status::Ok);
    QCOMPARE(GrabScreenRect(desktop, 5, 0, 2, 1, b), platform::Status::Ok);
    QCOMPARE(a, b);
    QCOMPARE(a.size(), QSize(4, 2)); // both corners belong to it
    // Row 1, column 0 of the grab is screen column 2, row 1: 1 * 4 + 2 = 6.
    QCOMPARE(a.pixel(0, 1) & 0xffffffu, 6u * 0x10101u);
    QCOMPARE(a.pixel(2, 0) & 0xffffffu, 0u); // past the screen: zero-valued pixels
    QCOMPARE(GrabScreenRect(desktop, 1, 1, 1, 1, a), platform::Status::Ok);
    QCOMPARE(a.size(), QSize(1, 1));
    // Both sides are 2^32 pixels long, more than an int can hold. The status is still Ok, so
    // callers have to check for a null image as well; the 1 x 1 image from the call before must
    // not remain in a.
    QCOMPARE(GrabScreenRect(desktop, INT_MIN, INT_MIN, INT_MAX, INT_MAX, a), platform::Status::Ok);
    QVERIFY(a.isNull()); // more than one image can hold
    // Past 8192 x 8192 pixels, however thin: no gigabytes of zero-valued pixels past the screen.
    QCOMPARE(GrabScreenRect(desktop, 0, 0, 8191, 8192, a), platform::Status::Ok);
    QVERIFY(a.isNull());
    // Columns 4 to 30180320 and rows 0 to 10 make 30,180,317 x 11 pixels, about 332 million: the
    // limit is on the area, not on the height alone.
    QCOMPARE(GrabScreenRect(desktop, 4, 0, 30180320, 10, a), platform::Status::Ok);
    QVERIFY(a.isNull());
    QCOMPARE(GrabScreen(desktop, a), platform::Status::Ok);
    QCOMPARE(a.size(), QSize(4, 3));
}

// CutBorder cuts in one step what the four cutters cut one after another.
void ImagePrimitives::borderCutIsTheFourCutters() {
    // The fixed seed gives the same images on every run, so a failure can be repeated.
    QRandomGenerator random(5);
    for (int n = 0; n < 2000; ++n) {
        // Up to three ink pixels on at most 9 x 9, and none in about a quarter of the images, so
        // the case without ink comes up often.
        const int width = 1 + random.bounded(9), height = 1 + random.bounded(9), inks = random.bounded(4);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int i = 0; i < inks; ++i)
            image.setPixel(random.bounded(width), random.bounded(height), 0xff000000);
        const QImage stepwise = CutBorderRight(CutBorderLeft(CutBorderBottom(CutBorderTop(image))));
        QCOMPARE(rowsOf(CutBorder(image)), rowsOf(stepwise));
        QCOMPARE(CutBorder(image).size(), stepwise.size());
    }
}

// The walker must give exactly the lines that TakeFirstLine and CutBorderTop(DropFirstLine) give.
void ImagePrimitives::lineWalkerCutsAsTheCutters() {
    QRandomGenerator random(11);
    for (int n = 0; n < 2000; ++n) {
        const int width = random.bounded(6), height = random.bounded(40);
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Two rows in three get one black pixel, so runs of ink of many lengths and blank gaps
        // both occur.
        for (int y = 0; y < height; ++y)
            if (random.bounded(3)) // rows of ink in runs, blank rows between
                image.setPixel(random.bounded(qMax(width, 1)) % qMax(width, 1), y, 0xff000000);
        if (!width) image = QImage();
        QList<QImage> expected;
        // Fewer than 7 remaining rows give no further line. With 10 rows, ink in 0 to 2 and 4 to
        // 9, the first line is rows 0 to 2; dropping it leaves 3 to 9, and cutting the top leaves
        // 4 to 9. Those are six rows, so the second line is not listed.
        for (QImage rest = image; rest.height() >= 7; rest = CutBorderTop(DropFirstLine(rest)))
            expected.append(TakeFirstLine(rest));
        QList<QImage> walked;
        for (TextLines lines(image); lines.atLine(); lines.next())
            walked.append(lines.line());
        // Compared first, because the loop below indexes both lists by the length of one.
        QCOMPARE(walked.size(), expected.size());
        for (int i = 0; i < walked.size(); ++i)
            QCOMPARE(rowsOf(walked[i]), rowsOf(expected[i]));
    }
}

// No application object is created; QImage works without one.
QTEST_APPLESS_MAIN(ImagePrimitives)
#include "tst_imageprimitives.moc"
