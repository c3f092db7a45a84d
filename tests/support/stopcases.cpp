#include "stopcases.h"

#include "builtins/excel/automationobject.h"
#include "support/processes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTime>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace {

// Noise, so that no candidate of the picture search passes early and every one is looked at.
platform::Image noise(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    platform::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (std::uint32_t& pixel : image.pixels)
        pixel = 0xff000000u | (random.generate() & 0xffffffu);
    return image;
}

// Seeded with 7 where the screen noise takes 11: with equal seeds the picture's first row would
// repeat the start of the screen.
QString writeNoisePicture(const QString& path, int size) {
    QImage picture(size, size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            picture.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    picture.save(path);
    return path;
}

// Lines of black and white noise on white, each kSpeckledLine rows high, and a library of noise glyphs as
// high: every glyph is compared at every place of every line and fails only after hundreds of pixels, so
// one reading of a 4K screen takes seconds.
constexpr int kSpeckledLine = 32;

platform::Image speckledText(int width, int height, quint32 seed) {
    QRandomGenerator random(seed);
    platform::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0xffffffffu);
    // The pattern repeats every 36 rows: rows 0 to 31 carry noise and rows 32 to 35 stay white,
    // which keeps the lines apart.
    for (int y = 0; y < height; ++y)
        if (y % (kSpeckledLine + 4) < kSpeckledLine)
            for (int x = 0; x < width; ++x)
                if (random.bounded(2)) image.pixels[static_cast<size_t>(y) * width + x] = 0xff000000u;
    return image;
}

// The files are named g0.bmp, g1.bmp and so on. Seed 5 differs from those of the speckled screens,
// 13 and 17.
QString writeSpeckledGlyphs(const QString& folder, int count) {
    QDir().mkpath(folder);
    QRandomGenerator random(5);
    for (int k = 0; k < count; ++k) {
        QImage glyph(kSpeckledLine, kSpeckledLine, QImage::Format_RGB32);
        for (int y = 0; y < kSpeckledLine; ++y)
            for (int x = 0; x < kSpeckledLine; ++x)
                glyph.setPixel(x, y, random.bounded(2) ? 0xff000000u : 0xffffffffu);
        glyph.save(QStringLiteral("%1/g%2.bmp").arg(folder).arg(k));
    }
    return folder;
}

} // namespace

QList<StopCase> StopCases(const QString& dir, int silentPort) {
    // An hour ago: timing waits for that second tomorrow.
    const QString pastSecond = QTime::currentTime().addSecs(-3600).toString(QStringLiteral("hh:mm:ss"));
    const QString picture = writeNoisePicture(dir + QStringLiteral("/picture.png"), 48);
    const QString loop = QStringLiteral("int n = 0\nrefresh(2)\nn++");
    return {
        {"msleep", "msleep(100000000)", 100, {}},
        {"timing", QStringLiteral("timing(\"%1\")").arg(pastSecond), 100, {}},
        {"while without a block", "int n = 1\nwhile(n > 0)", 100, {}},
        {"goto cycle", "int n = 0\nagain: n++\ngoto again", 100, {}},
        {"keyboard repetitions", "keyboard(\"a*100000000\")", 100, {}},
        {"recognise on a large screen", QStringLiteral("again: recognise(\"%1\")\ngoto again").arg(picture), 100,
         [](ScriptHarness& harness) {
             harness.desktop.screenWidth = 3840;
             harness.desktop.screenHeight = 2160;
             harness.desktop.screen = noise(3840, 2160, 11);
         }},
        {"recognisechar on a large screen",
         QStringLiteral("again: string s = recognisechar(0,0,3839,2159,128,400,\"%1\")\ngoto again")
             .arg(writeSpeckledGlyphs(dir + QStringLiteral("/glyphs"), 16)),
         100,
         [](ScriptHarness& harness) {
             harness.desktop.screenWidth = 3840;
             harness.desktop.screenHeight = 2160;
             harness.desktop.screen = speckledText(3840, 2160, 13);
         }},
        {"getbmpchar on a large screen", "again: getbmpchar(0,0,3839,2159,1,1,128,\"0\")\ngoto again", 100,
         [dir](ScriptHarness& harness) {
             UseProgramDirectory(dir); // the glyphs go to its library folder
             harness.desktop.screenWidth = 3840;
             harness.desktop.screenHeight = 2160;
             harness.desktop.screen = speckledText(3840, 2160, 17);
         }},
        {"get on a silent server", QStringLiteral("string s = get(\"127.0.0.1:%1\",\"/\")").arg(silentPort), 100, {}},
        {"post on a silent server",
         QStringLiteral("string s = post(\"127.0.0.1:%1\",\"/\",\"a=1\")").arg(silentPort),
         100,
         {}},
        {"message dialog", "int r = message(\"Go on?\",\"Yes\",\"No\")", 100, {}},
        {"input dialog", "string s = input(\"Name?\")", 100, {}},
        {"refresh loop", loop, 100,
         [loop](ScriptHarness& harness) { harness.refreshSource = [loop] { return loop; }; }},
        {"refresh unanswered", "again: refresh(1)\ngoto again", 100, {}},
        {"printing without pause", "again: printf(\"a line of output\")\ngoto again", 200, {}},
        {"paused at a breakpoint", "int n = 0\nn++", 100,
         [](ScriptHarness& harness) { harness.thread->debug().arm(true, QString(), {2}); }},
    };
}

QList<StopCase> OfficeStopCases(const QString& dir) {
    if (!AutomationServerBuilt()) return {};
    // The office keeps its profile below the temporary folder: one of dir's tells its processes apart.
    const QString tmp = dir + QStringLiteral("/office-tmp");
    QDir().mkpath(tmp);
    // Changes the environment of the whole test process and stays set afterwards; processes
    // started by the run inherit it.
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString open = QStringLiteral("excelcall(\"invisible\")\nwb1(\"add\")\n");
    const QString calls = open + QStringLiteral("again: wb1cellset(1,1,1,\"Value\",1)\ngoto again");
    // Replaces the default settle time of 300 ms, since the office has to be up and taking calls
    // before the stop is requested.
    constexpr int kOfficeStartMs = 8000;
    const auto silence = [tmp] {
        // SIGSTOP freezes the office without ending it, so its connection stays open but no answer
        // comes. tmp is captured by value because this runs after the function has returned.
        SignalAll(ProcessesMentioning(tmp + QStringLiteral("/rendavoxil-office-")), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a call is under way into the silence
    };
    // The last two values are settleMs and beforeStop.
    return {
        {"office calls", calls, 100, {}, kOfficeStartMs, {}},
        {"office call, office silent", calls, 100, {}, kOfficeStartMs, silence},
        {"office idle", open + QStringLiteral("msleep(100000000)"), 100, {}, kOfficeStartMs, {}},
    };
}

qint64 StopLatencyMs(const StopCase& stopCase) {
    auto owned = std::make_unique<ScriptHarness>();
    ScriptHarness& harness = *owned;
    if (stopCase.prepare) stopCase.prepare(harness);
    std::atomic<bool> ended{false};
    std::atomic<qint64> endedAt{0};
    using Clock = std::chrono::steady_clock;
    // Microseconds of a steady clock, so that a change of the system time cannot distort the
    // result.
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
    };
    std::thread run([&] {
        harness.run(stopCase.script);
        // Stored before the flag, so that whoever sees ended set also reads the final time.
        endedAt = now();
        ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(stopCase.settleMs));
    if (stopCase.beforeStop) stopCase.beforeStop();
    // Taken before the request: a run that was already over says nothing about stopping.
    const bool endedEarly = ended;
    const qint64 stoppedAt = now();
    harness.thread->requestStop();
    const auto limit = Clock::now() + std::chrono::seconds(20);
    // The latency comes from endedAt, so these 1 ms sleeps only delay the return and do not add to
    // the result.
    while (!ended && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!ended) {
        // A run that never ends keeps its harness: the thread still uses it.
        run.detach();
        owned.release();
        return -1;
    }
    // Joined before the harness is destroyed on return, because the thread may still be on its way
    // out.
    run.join();
    // Rounds up to whole milliseconds: 2500 microseconds give 3499 / 1000 = 3, and a single one
    // gives 1.
    return endedEarly ? -1 : (endedAt - stoppedAt + 999) / 1000;
}
