// Picture search on random screens and pictures: every scan kernel finds what the plain search of the rule
// finds.
#include "builtins/screen/picturesearchengine.h"
#include "fuzzimages.h"
#include "support/plainpicturesearch.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader input(data, size);
    PictureSearch search;
    // Bounds near the screen, so that the plain search stays quick; the engine's own edge cases for far
    // corners are in its unit test.
    search.x1 = input.number(-12, 60);
    search.y1 = input.number(-12, 60);
    search.x2 = input.number(-12, 60);
    search.y2 = input.number(-12, 60);
    search.threshold = input.number(-1, 256);
    search.tolerance = input.number(-2, 60);
    search.maxMismatch = input.byte() == 255 ? input.number(250, 300) : input.number(-1, 70);
    const int screenWidth = input.number(1, 48), screenHeight = input.number(1, 48);
    const int pictureWidth = input.number(0, 9), pictureHeight = input.number(0, 9);
    const QImage picture =
        pictureWidth && pictureHeight ? fuzz::ImageFrom(input, pictureWidth, pictureHeight) : QImage();
    const QImage screen = fuzz::ImageFrom(input, screenWidth, screenHeight);
    const std::optional<QPoint> expected = PlainPictureSearch(screen, picture, search);
    for (const ScanKernel kernel :
         {ScanKernel::Fastest, ScanKernel::Lanes32, ScanKernel::Lanes16, ScanKernel::OneByOne}) {
        search.kernel = kernel;
        if (FindPicture(screen, picture, search) != expected) std::abort();
    }
    return 0;
}
