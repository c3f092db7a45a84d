// Time from a stop request to the end of the run, for every way a statement can wait (on the recording
// platform, so no desktop is needed): median and worst of a few stops each (5, or the count given as the first
// argument), beside the target of 100 ms (200 ms while printing without pause). The spreadsheet cases start a
// real office for every stop. The window's own share of a stop during an output flood is measured by
// bench_printloop.
#include "support/stopcases.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repetitions = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    QTemporaryDir dir;
    TestServer server(neverAnswering());
    int over = 0;
    std::printf("%-30s %8s %8s %8s\n", "wait", "median", "worst", "target");
    QList<StopCase> cases = StopCases(dir.path(), server.port());
    cases += OfficeStopCases(dir.path());
    for (const StopCase& stopCase : cases) {
        std::vector<qint64> times;
        for (int i = 0; i < repetitions; ++i)
            times.push_back(StopLatencyMs(stopCase));
        std::sort(times.begin(), times.end());
        const bool failed = times.front() < 0;
        const qint64 worst = times.back();
        if (failed || worst > stopCase.targetMs) ++over;
        std::printf("%-30s %6lld ms %6lld ms %6d ms%s\n", qPrintable(stopCase.name),
                    static_cast<long long>(times[times.size() / 2]), static_cast<long long>(worst), stopCase.targetMs,
                    failed                      ? "  (ended before the stop, or never)"
                    : worst > stopCase.targetMs ? "  over"
                                                : "");
    }
    std::printf("%d of the waits over their target\n", over);
    QThreadPool::globalInstance()->waitForDone(); // the last offices' profile folders go before their parent
    return 0;
}
