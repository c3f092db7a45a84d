// The grab of the whole screen from a script thread, as captrue and recognise make it: the platform's
// grab into a 32-bit image, and that image as the QImage the statements use. Run under an X server, for
// example tools/with-desktop.sh build/bench/bench_screengrab (Xvfb there is 1920x1080).
#include "builtins/screen/imageprimitives.h"
#include "platform/platform.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    const auto desktop = platform::createPlatform();
    if (!desktop->hasDesktop()) {
        std::printf("no X server: run under tools/with-desktop.sh\n");
        return 1;
    }
    int width = 0, height = 0;
    desktop->screen().screenSize(width, height);
    std::vector<double> raw, image;
    std::thread script([&] { // not the thread that made the platform, as in a run
        QImage grabbed;
        GrabScreen(*desktop, grabbed); // the first grab sets up the shared memory
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer timer;
            timer.start();
            platform::Image pixels;
            desktop->screen().grabScreen(0, 0, width, height, pixels);
            raw.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            GrabScreen(*desktop, grabbed);
            image.push_back(timer.nsecsElapsed() / 1e6);
        }
    });
    script.join();
    std::printf("full-screen grab %dx%d from a script thread, median of 60\n", width, height);
    std::printf("  platform grab          %7.3f ms\n", median(raw));
    std::printf("  GrabScreen (QImage)    %7.3f ms   (target < 5 ms)\n", median(image));
    return 0;
}
