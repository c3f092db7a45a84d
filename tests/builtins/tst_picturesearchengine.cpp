// The picture search engine against a plain implementation of the search rule: the same winner on
// thousands of random screens, pictures, bounds, thresholds, tolerances and budgets, and the rule's edges.
#include "builtins/screen/imageprimitives.h"
#include "builtins/screen/picturesearchengine.h"
#include "support/plainpicturesearch.h"

#include <QRandomGenerator>
#include <QtTest>
#include <climits>

// Gives FindPicture and PlainPictureSearch the same screen, picture and PictureSearch and expects
// the same answer from both. One test draws its cases from a generator seeded by the data row, so
// a failing case comes back on every run; the other uses one fixed scene and spells out the
// expected position. Answers are optional points, where no value means that nothing matched. The
// data rows carry a ScanKernel through Qt's meta-type system, which this declaration allows.
Q_DECLARE_METATYPE(ScanKernel)

namespace {

QString describe(const std::optional<QPoint>& point) {
    return point ? QStringLiteral("(%1, %2)").arg(point->x()).arg(point->y()) : QStringLiteral("none");
}

// Colours whose green values repeat and which straddle the whitening thresholds used below.
QRgb randomColour(QRandomGenerator& random) {
    // Two entries differ only by one in red (0x20 and 0x21), which tells tolerance 0 from
    // tolerance 1. 0x646464 and 0x808080 lie exactly on the thresholds 100 and 128.
    static const QRgb palette[] = {0xff000000, 0xffffffff, 0xff808080, 0xff20a040, 0xff21a040,
                                   0xffc0c0c0, 0xff646464, 0xff303030, 0xffa0ffa0, 0xff10ff10};
    // One draw in four is an arbitrary opaque colour. The rest come from the small palette, so
    // pixels often agree by chance and near matches are common.
    if (random.bounded(4) == 0) return 0xff000000u | random.bounded(0x1000000u);
    return palette[random.bounded(static_cast<int>(std::size(palette)))];
}

QImage randomImage(QRandomGenerator& random, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, randomColour(random));
    return image;
}

// A 16x16 screen with a 4x3 picture whose copy sits at (9, 5).
struct Scene {
    QImage screen, picture;
};
Scene scene() {
    QRandomGenerator random(7);
    // Braces fix the order of the two draws, screen first. As arguments of an ordinary function
    // call they could be drawn in either order, and the scene would depend on the compiler.
    Scene s{randomImage(random, 16, 16), randomImage(random, 4, 3)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            s.screen.setPixel(9 + x, 5 + y, s.picture.pixel(x, y));
    return s;
}

} // namespace

class PictureSearchEngine : public QObject {
    Q_OBJECT
private slots:
    void sameWinnerAsThePlainRule_data();
    void sameWinnerAsThePlainRule();
    void edges_data();
    void edges();
};

void PictureSearchEngine::sameWinnerAsThePlainRule_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("maxScreen");
    QTest::addColumn<int>("maxPicture");
    QTest::addColumn<int>("cases");
    QTest::addColumn<ScanKernel>("kernel");
    // Each row has its own seed, so changing one row leaves the cases of the others alone. This
    // one runs 4000 cases with screen sides of 0 to 40 and picture sides of 1 to 6.
    QTest::newRow("small screens") << 1 << 40 << 6 << 4000 << ScanKernel::Fastest;
    QTest::newRow("wider than several lanes") << 2 << 120 << 12 << 600 << ScanKernel::Fastest;
    QTest::newRow("thirty-two lanes") << 5 << 100 << 8 << 1500 << ScanKernel::Lanes32;
    QTest::newRow("sixteen lanes") << 3 << 60 << 8 << 1500 << ScanKernel::Lanes16;
    QTest::newRow("one by one") << 4 << 40 << 6 << 1000 << ScanKernel::OneByOne;
}

void PictureSearchEngine::sameWinnerAsThePlainRule() {
    QFETCH(int, seed);
    QFETCH(int, maxScreen);
    QFETCH(int, maxPicture);
    QFETCH(int, cases);
    QFETCH(ScanKernel, kernel);
    QRandomGenerator random(static_cast<quint32>(seed));
    // Repeating a value makes it likelier: 0 comes up in three draws out of ten. The lists also
    // hold values outside 0 to 255, and both searches have to agree on those too.
    static const int thresholds[] = {0, 0, 0, 1, 100, 128, 200, 254, 255, -5};
    static const int tolerances[] = {0, 0, 1, 5, 30, 254, 255, 400, -1};
    // No picture here exceeds 12 x 12, or 144 pixels, so budgets from 254 up are larger than any
    // pixel count.
    static const int budgets[] = {0, 0, 1, 2, 5, 20, 254, 255, 300, -2};
    int found = 0;
    for (int n = 0; n < cases; ++n) {
        const int width = random.bounded(maxScreen + 1), height = random.bounded(maxScreen + 1);
        // A side of 0 gives a null screen, so the empty screen is among the cases.
        QImage screen = width && height ? randomImage(random, width, height) : QImage();
        const int tw = 1 + random.bounded(maxPicture), th = 1 + random.bounded(maxPicture);
        QImage picture = randomImage(random, tw, th);
        if (width > tw && height > th && random.bounded(3)) { // plant a copy, sometimes slightly changed
            // The copy always leaves a column and a row free after it, because a position flush
            // against the far bound is not tried. With width 10 and tw 4, px is at most 5 and the
            // copy covers columns 5 to 8.
            const int px = random.bounded(width - tw), py = random.bounded(height - th);
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x)
                    screen.setPixel(px + x, py + y, picture.pixel(x, y));
            for (int k = random.bounded(3); k > 0; --k)
                screen.setPixel(px + random.bounded(tw), py + random.bounded(th), randomColour(random));
        }
        PictureSearch search;
        if (random.bounded(4)) { // bounds, often reaching past the screen
            search.x1 = random.bounded(-12, width + 12);
            search.y1 = random.bounded(-12, height + 12);
            // In at least one draw out of four x2 equals x1, the case where the bound widens to
            // the screen's edge. y2 is drawn separately, so one axis can widen without the other.
            search.x2 = random.bounded(4) ? random.bounded(-12, width + 12) : search.x1;
            search.y2 = random.bounded(4) ? random.bounded(-12, height + 12) : search.y1;
        }
        search.threshold = thresholds[random.bounded(static_cast<int>(std::size(thresholds)))];
        search.tolerance = tolerances[random.bounded(static_cast<int>(std::size(tolerances)))];
        search.maxMismatch = budgets[random.bounded(static_cast<int>(std::size(budgets)))];
        search.kernel = kernel;
        const std::optional<QPoint> expected = PlainPictureSearch(screen, picture, search);
        const std::optional<QPoint> actual = FindPicture(screen, picture, search);
        found += expected.has_value();
        // The case number alone does not rebuild a case: the generator has to go through the draws
        // of all earlier cases of the row first.
        QVERIFY2(expected == actual,
                 qPrintable(QStringLiteral("case %1: screen %2x%3, picture %4x%5, bounds %6 %7 %8 %9, threshold %10, "
                                           "tolerance %11, budget %12: expected %13, got %14")
                                .arg(n)
                                .arg(width)
                                .arg(height)
                                .arg(tw)
                                .arg(th)
                                .arg(search.x1)
                                .arg(search.y1)
                                .arg(search.x2)
                                .arg(search.y2)
                                .arg(search.threshold)
                                .arg(search.tolerance)
                                .arg(search.maxMismatch)
                                .arg(describe(expected), describe(actual))));
    }
    // Both outcomes must be well represented for the comparison to mean something.
    QVERIFY2(found > cases / 5 && found < cases * 4 / 5, qPrintable(QString::number(found)));
}

void PictureSearchEngine::edges_data() {
    QTest::addColumn<QList<int>>("bounds"); // x1, y1, x2, y2
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("budget");
    QTest::addColumn<QString>("expected");
    // Four zeros make both pairs equal, so both axes widen to the whole screen.
    QTest::newRow("whole screen") << QList<int>{0, 0, 0, 0} << 0 << 0 << "(9, 5)";
    QTest::newRow("corners in any order") << QList<int>{14, 9, 2, 1} << 0 << 0 << "(9, 5)";
    // The copy covers columns 9 to 12 and 9 + 4 = 13 is not less than the bound 13. With 14 in the
    // next row it is.
    QTest::newRow("flush against the right bound is never tried") << QList<int>{0, 0, 13, 16} << 0 << 0 << "none";
    QTest::newRow("one column more is") << QList<int>{0, 0, 14, 16} << 0 << 0 << "(9, 5)";
    QTest::newRow("flush against the bottom bound") << QList<int>{0, 0, 16, 8} << 0 << 0 << "none";
    QTest::newRow("equal x widens to the screen's right edge") << QList<int>{9, 0, 9, 0} << 0 << 0 << "(9, 5)";
    QTest::newRow("start past the copy") << QList<int>{10, 0, 10, 0} << 0 << 0 << "none";
    // No channel can differ by more than 255, so every position matches and the first one in the
    // bounds wins.
    QTest::newRow("tolerance 255 takes the first candidate") << QList<int>{3, 2, 12, 12} << 255 << 0 << "(3, 2)";
    // The picture has 4 x 3 = 12 pixels, so even a complete mismatch stays within the budget.
    QTest::newRow("budget of every pixel takes the first candidate") << QList<int>{0, 0, 0, 0} << 0 << 12 << "(0, 0)";
    // The distance between these bounds does not fit in an int. The winner lies far off the
    // screen, so positions are not clipped to it.
    QTest::newRow("bounds at the int limits")
        << QList<int>{INT_MIN, INT_MIN, INT_MAX, INT_MAX} << 255 << 0 << QStringLiteral("(%1, %1)").arg(INT_MIN);
    // The bounds are exactly as large as the picture, so its only position is flush and even
    // tolerance 255 finds nothing.
    QTest::newRow("no candidate at all") << QList<int>{0, 0, 4, 3} << 255 << 0 << "none";
}

void PictureSearchEngine::edges() {
    QFETCH(QList<int>, bounds);
    QFETCH(int, tolerance);
    QFETCH(int, budget);
    QFETCH(QString, expected);
    const Scene s = scene();
    PictureSearch search;
    search.x1 = bounds[0];
    search.y1 = bounds[1];
    search.x2 = bounds[2];
    search.y2 = bounds[3];
    search.tolerance = tolerance;
    search.maxMismatch = budget;
    QCOMPARE(describe(FindPicture(s.screen, s.picture, search)), expected);
    QCOMPARE(describe(PlainPictureSearch(s.screen, s.picture, search)), expected);
    QVERIFY(!FindPicture(s.screen, QImage(), search)); // a picture that did not decode
    // The pixels are never set, so the answer has to follow from the size alone.
    QVERIFY(!FindPicture(s.screen, QImage(40, 40, QImage::Format_RGB32), PictureSearch{})); // larger than the screen
}

QTEST_APPLESS_MAIN(PictureSearchEngine)
#include "tst_picturesearchengine.moc"
