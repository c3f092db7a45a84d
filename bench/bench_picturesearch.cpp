// Picture search on one 1920x1080 screen image: a 48x48 picture near the bottom-right corner, one that is
// absent, and an adversarial one whose first columns are the desktop's background colour, each with
// tolerance 0 / budget 0 and tolerance 10 / budget 20. When OpenCV is found at build time, its
// matchTemplate (TM_SQDIFF on the green channel) runs on the same images as the reference.
// Then a 400x300 picture read from a file and found on the same screen, decoded and worked out at every search
// (as before a run kept its pictures) and kept across searches. --template prints that line alone.
// bench/setup.sh installs OpenCV; run build/bench/bench_picturesearch.
#include "builtins/screen/picturesearchengine.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef RVX_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kSide = 48;
// Opaque alpha in the top byte, as in the other colours here, so that alpha never sets two pixels
// apart.
constexpr QRgb kBackground = 0xff3a6ea5;

// Median milliseconds of runs of work.
double medianMs(const std::function<void()>& work, int runs = 25) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Sorting puts the median in the middle: index 12 of the default 25 runs, index 4 of 9. Unlike
    // a mean, it is hardly moved by a few slow runs.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Clipping keeps setPixel inside the image, which matters because a window starting at x 1419 with
// width 799 would run past column 1919. QRect's right and bottom are inclusive, hence <=; an empty
// intersection draws nothing.
void fill(QImage& image, const QRect& rect, QRgb colour) {
    const QRect clipped = rect.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            image.setPixel(x, y, colour);
}

void noise(QImage& image, const QRect& rect, QRandomGenerator& random) {
    const QRect clipped = rect.intersected(image.rect());
    // The OR forces the alpha byte to full and leaves the other 24 bits random.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            image.setPixel(x, y, 0xff000000u | random.generate());
}

// A desktop: a plain background, windows with title bars, text-like strokes and a few photographs.
QImage desktop(QRandomGenerator& random) {
    QImage screen(kWidth, kHeight, QImage::Format_RGB32);
    screen.fill(kBackground);
    for (int w = 0; w < 12; ++w) {
        const QRect window(random.bounded(kWidth - 500), random.bounded(kHeight - 400), 300 + random.bounded(500),
                           200 + random.bounded(400));
        fill(screen, window, 0xfff0f0f0);
        fill(screen, QRect(window.topLeft(), QSize(window.width(), 24)), 0xff2b579a);
        // Rows start at 40, below the 24-pixel title bar. About one stroke in five is left out,
        // which breaks the rows up like spaces between words.
        for (int line = 40; line + 12 < window.height(); line += 18)
            for (int x = 10; x + 8 < window.width(); x += 9)
                if (random.bounded(5)) fill(screen, QRect(window.left() + x, window.top() + line, 6, 10), 0xff202020);
        if (random.bounded(3) == 0)
            noise(screen, QRect(window.left() + 20, window.top() + 40, window.width() / 2, window.height() / 2),
                  random);
    }
    // Drawn last, so it covers any window that reaches the bottom 40 rows.
    fill(screen, QRect(0, kHeight - 40, kWidth, 40), 0xff1e1e1e); // task bar
    return screen;
}

#ifdef RVX_BENCH_OPENCV
cv::Mat greenPlane(const QImage& image) {
    cv::Mat plane(image.height(), image.width(), CV_8UC1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            plane.at<uchar>(y, x) = static_cast<uchar>(qGreen(image.pixel(x, y)));
    return plane;
}

// The planes are made before the timing, so only the matching and the search for its best place
// are measured. With TM_SQDIFF the best match is the smallest value, so the minimum is the one
// asked for. Tolerance, budget and threshold play no part here.
double openCvMs(const QImage& screen, const QImage& picture) {
    const cv::Mat screenPlane = greenPlane(screen), picturePlane = greenPlane(picture);
    cv::Mat result;
    return medianMs(
        [&] {
            cv::matchTemplate(screenPlane, picturePlane, result, cv::TM_SQDIFF);
            double best = 0;
            cv::Point at;
            cv::minMaxLoc(result, &best, nullptr, &at);
        },
        9);
}
#else
// Zero tells main that there is no reference, and it then leaves out the OpenCV columns and the
// ratio.
double openCvMs(const QImage&, const QImage&) {
    return 0;
}
#endif

// A 400x300 picture of the screen in a file, found at every search: read from the file and worked out each
// time, and kept by path, size and time of change across the searches, as a run keeps it.
void keptTemplate(QImage screen, QRandomGenerator& random) {
    const QRect where(kWidth - 520, kHeight - 420, 400, 300);
    noise(screen, QRect(where.topLeft(), QSize(40, 40)), random);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("template.png"));
    if (!screen.copy(where).save(path)) {
        std::printf("400x300 template: cannot write %s\n", qPrintable(path));
        return;
    }
    const PictureSearch search;
    std::optional<QPoint> found;
    const double everyTime = medianMs([&] { found = FindPicture(screen, QImage(path), search); }, 9);
    PictureTemplate kept{QImage(path)};
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    FindPicture(screen, kept, search); // the first search works the order out
    const double keptMs = medianMs([&] {
        QFileInfo now(path);
        if (now.size() == file.size() && now.lastModified() == modified) found = FindPicture(screen, kept, search);
    });
    std::printf("400x300 template from a file on %dx%d, found at %s: read and worked out every search %.2f ms, "
                "kept across searches %.2f ms (target <= 5)\n",
                kWidth, kHeight,
                found ? qPrintable(QStringLiteral("%1,%2").arg(found->x()).arg(found->y())) : "nowhere", everyTime,
                keptMs);
}

} // namespace

int main(int argc, char** argv) {
    QRandomGenerator random(2024);
    QImage screen = desktop(random);
    if (argc > 1 && QByteArray(argv[1]) == "--template") {
        keptTemplate(screen, random);
        return 0;
    }

    // Present: a distinctive 48x48 patch near the bottom-right corner.
    const QPoint where(kWidth - 120, kHeight - 110);
    noise(screen, QRect(where, QSize(kSide, kSide)), random);
    const QImage present = screen.copy(QRect(where, QSize(kSide, kSide)));

    QImage absent(kSide, kSide, QImage::Format_RGB32);
    noise(absent, absent.rect(), random);

    // Adversarial: its first half is background, so that a scan in template order rejects late.
    QImage adversarial = absent;
    fill(adversarial, QRect(0, 0, kSide / 2, kSide), kBackground);

    struct Case {
        const char* name;
        const QImage* picture;
        int tolerance, budget;
        int threshold;
    };
    const Case cases[] = {
        {"present near bottom-right", &present, 0, 0},
        {"present near bottom-right", &present, 10, 20},
        {"absent", &absent, 0, 0},
        {"absent", &absent, 10, 20},
        {"adversarial", &adversarial, 0, 0},
        {"adversarial", &adversarial, 10, 20},
        {"absent, whitened at 200", &absent, 0, 0, 200},
    };

    std::printf("picture search, %dx%d screen, %dx%d picture, median ms\n", kWidth, kHeight, kSide, kSide);
#ifdef RVX_BENCH_OPENCV
    std::printf("%-28s %9s %6s %10s %12s %8s\n", "picture", "tol/budg", "found", "ours", "OpenCV", "ratio");
#else
    std::printf("%-28s %9s %6s %10s   (built without OpenCV: no reference)\n", "picture", "tol/budg", "found", "ours");
#endif
    double absentExact = 0, absentReference = 0, adversarialWorst = 0;
    for (const Case& c : cases) {
        PictureSearch search;
        search.tolerance = c.tolerance;
        search.maxMismatch = c.budget;
        search.threshold = c.threshold;
        std::optional<QPoint> found;
        const double ours = medianMs([&] { found = FindPicture(screen, *c.picture, search); });
        const double reference = openCvMs(screen, *c.picture);
        const QString at = found ? QStringLiteral("%1,%2").arg(found->x()).arg(found->y()) : QStringLiteral("no");
        std::printf("%-28s %4d/%-4d %9s %10.3f", c.name, c.tolerance, c.budget, qPrintable(at), ours);
        if (reference > 0) std::printf(" %12.3f %7.1fx", reference, reference / ours);
        std::printf("\n");
        if (c.picture == &absent && c.budget == 0 && c.threshold == 0) {
            absentExact = ours;
            absentReference = reference;
        }
        if (c.picture == &adversarial) adversarialWorst = std::max(adversarialWorst, ours);
    }
    std::printf("targets: absent 0/0 %.3f ms (<= 5)", absentExact);
    if (absentReference > 0) std::printf(", %.1fx OpenCV (>= 10)", absentReference / absentExact);
    std::printf("; adversarial %.3f ms (<= 15)\n", adversarialWorst);
    keptTemplate(screen, random);
    return 0;
}
