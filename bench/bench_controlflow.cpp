// Statements per second of a for loop around an integer assignment with arithmetic, a string assignment
// and an if with a comparison, with the interpreter's text caches and without them (every statement decided
// anew, as before the caches), beside CPython on the same loop; the caches' size on that loop, on a 40 KB
// script and on a loop whose values keep making new texts; the cost per statement of a 1 000-statement
// script against the same script padded with 10 000 statements that its jumps pass over (the cost must not
// grow with the length); and the jump tables' block ends against the plain brace scan they replace.
#include "exec/blockmap.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "expr/evaluatorcache.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

struct Timing {
    int statements = 0; // completed statements, to the last step signal (every eleventh)
    double seconds = 0;
    size_t cacheBytes = 0;   // the most the evaluators' cache held (its own count), sampled
    size_t cacheEntries = 0; // entries at that moment
    size_t heapGrowth = 0;   // the most the heap grew during the run, sampled likewise
    double perSecond() const { return statements / seconds; }
};

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// With measure, the cache's size and the heap are sampled every 1 100 statements (not for timed runs: reading
// the heap's size takes long).
Timing run(const QString& script, bool caches, bool measure = false) {
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    thread.context().textCaches = caches;
    Timing timing;
    const size_t heapBefore = heapInUse();
    QObject::connect(&thread, &QInstructionThread::Signal_StepNum, [&](int steps) {
        timing.statements = qMax(timing.statements, steps);
        if (!measure || steps % 1100 != 0) return;
        const size_t bytes = EvaluatorCacheBytes(thread.context());
        if (bytes > timing.cacheBytes) {
            timing.cacheBytes = bytes;
            timing.cacheEntries = EvaluatorCacheEntries(thread.context());
        }
        const size_t heap = heapInUse();
        timing.heapGrowth = std::max(timing.heapGrowth, heap > heapBefore ? heap - heapBefore : 0);
    });
    QObject::connect(&thread, &QInstructionThread::ShowDisposingFile,
                     [](const QString& text) { std::printf("error: %s\n", qPrintable(text)); });
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(script));
    QElapsedTimer timer;
    timer.start();
    thread.runHere();
    timing.seconds = timer.nsecsElapsed() / 1e9;
    return timing;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double megabytes(size_t bytes) {
    return bytes / 1048576.0;
}

// About 40 KB of script: distinct statements of every evaluator (arithmetic with groups, products and
// negative intermediate values, floating point, strings, conditions with sub-conditions), run in a loop.
QString fortyKilobyteScript() {
    QString script =
        QStringLiteral("int a=3\nint b=-4\ndouble h=1.5\nstring s=\"x\"\nint r=0\ndouble q=0\nstring t=\"\"\n"
                       "for(int i=0;i<20;i++)\n{\n");
    for (int k = 0; script.size() < 40000; ++k) {
        script += QStringLiteral("r=(a+%1)*(b-i)-%2/(a+1)\n").arg(k).arg(k % 7 + 1);
        script += QStringLiteral("q=h*%1.5+(i-%2)/3\n").arg(k % 13).arg(k);
        script += QStringLiteral("t=s+\"%1-\"+r\n").arg(k);
        script += QStringLiteral("if((r>%1)||(i==%2)&&a<b)\nt=t-\"1\"\n").arg(k).arg(k % 20);
    }
    script += QStringLiteral("}\n");
    return script;
}

// About 1 000 statements run per pass; padding goes into the block of an if that is never entered, so
// the if, the goto and the closing brace all jump across it.
QString passScript(int padding) {
    QString script = QStringLiteral("int a=0\nint b=0\nfor(int i=0;i<100;i++)\n{\nif(i<0)\n{\n");
    for (int k = 0; k < padding; ++k)
        script += QStringLiteral("b=1\n");
    script += QStringLiteral("}\n");
    for (int k = 0; k < 994; ++k)
        script += QStringLiteral("a=i+1\n");
    script += QStringLiteral("goto next\nnext: a=a\n}\n");
    return script;
}

// The same loop in CPython: the statements of one pass counted as the script counts them (header, two
// assignments, the if, the closing brace). 0 when python3 is missing.
double cpythonStatementsPerSecond(int iterations) {
    const QString program = QStringLiteral("import time\n"
                                           "def run(n):\n"
                                           "    a = 0; s = ''\n"
                                           "    for i in range(n):\n"
                                           "        a = i * 2 + 1\n"
                                           "        s = 'x' + str(a)\n"
                                           "        if a > 0: pass\n"
                                           "run(%1)\n"
                                           "t = time.perf_counter(); run(%1); print(time.perf_counter() - t)\n")
                                .arg(iterations);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), program});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) return 0;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble();
    return seconds > 0 ? iterations * 5 / seconds : 0;
}

// The block end of a header found by the language's own scan: from headerIndex + 2 with depth 1.
int scannedBlockEnd(const QStringList& statements, int headerIndex) {
    int depth = 1;
    for (int k = headerIndex + 2; k < statements.size(); ++k) {
        if (statements[k] == QLatin1String("{")) ++depth;
        if (statements[k] == QLatin1String("}") && --depth == 0) return k;
    }
    return -2;
}

void jumpTablesAgainstScan() {
    const QStringList statements = PrepareInstructions(passScript(10000));
    const BlockMap map(statements);
    std::vector<int> headers;
    for (int k = 0; k + 1 < statements.size(); ++k)
        if (statements[k + 1] == QLatin1String("{")) headers.push_back(k);
    constexpr int kRounds = 200;
    long long check = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (int header : headers)
            check += map.blockEnd(header);
    const double mapped = timer.nsecsElapsed() / 1e9;
    timer.start();
    for (int r = 0; r < kRounds; ++r)
        for (int header : headers)
            check -= scannedBlockEnd(statements, header);
    const double scanned = timer.nsecsElapsed() / 1e9;
    const double lookups = double(kRounds) * headers.size();
    std::printf("block ends in an 11000-statement list: jump tables %.0f ns, plain scan %.0f ns per lookup: "
                "%.0fx (check %lld)\n",
                mapped / lookups * 1e9, scanned / lookups * 1e9, scanned / mapped, check);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    const QString loop = QStringLiteral("int a=0\nstring s=\"\"\nfor(int i=0;i<100000;i++)\n{\n"
                                        "a=i*2+1\ns=\"x\"+a\nif(a>0)\n}\n");
    // The machine is shared: the two ways take turns, and each figure is the median of its rounds.
    constexpr int kRounds = 3;
    run(loop, true); // warm-up
    std::vector<double> cached, uncached;
    for (int round = 0; round < kRounds; ++round) {
        cached.push_back(run(loop, true).perSecond());
        uncached.push_back(run(loop, false).perSecond());
    }
    const Timing kept = run(loop, true, true);
    const double withCaches = median(cached), withoutCaches = median(uncached);
    std::printf("for loop (%d statements a run, median of %d runs each way):\n", kept.statements, kRounds);
    std::printf("  with text caches:    %.0f statements/s\n", withCaches);
    std::printf("  without (each statement decided anew, as before the caches): %.0f statements/s\n", withoutCaches);
    std::printf("  speed-up: %.1fx\n", withCaches / withoutCaches);
    std::printf("  cache: %.2f MB in %zu entries (heap grew by at most %.2f MB during the run)\n",
                megabytes(kept.cacheBytes), kept.cacheEntries, megabytes(kept.heapGrowth));
    const double python = cpythonStatementsPerSecond(1000000);
    if (python > 0)
        std::printf("the same loop in CPython: %.0f statements/s; CPython / Rendavoxil: %.1fx with caches, "
                    "%.1fx without\n",
                    python, python / withCaches, python / withoutCaches);
    else
        std::printf("the same loop in CPython: python3 not found\n");

    const QString large = fortyKilobyteScript();
    const Timing largeRun = run(large, true, true);
    std::printf("%d KB script, %d statements run: cache %.2f MB in %zu entries (heap grew by at most %.2f MB)\n",
                int(large.toUtf8().size() / 1024), largeRun.statements, megabytes(largeRun.cacheBytes),
                largeRun.cacheEntries, megabytes(largeRun.heapGrowth));
    // Values of a million and more are written back with an exponent ("2e+06"), a text the templates do not
    // hold: each new value makes a new text to decide. The cache is emptied when it passes its bound.
    const QString growing = QStringLiteral("double x=0\nfor(int i=0;i<300000;i++)\n{\nx=(i*1000000.0)*1+1\n}\n");
    const Timing growingRun = run(growing, true, true);
    std::printf("loop making new texts, %d statements: cache at most %.2f MB in %zu entries (bound %.0f MB; heap "
                "grew by at most %.2f MB)\n",
                growingRun.statements, megabytes(growingRun.cacheBytes), growingRun.cacheEntries,
                megabytes(kEvaluatorCacheBound), megabytes(growingRun.heapGrowth));
    // A value that grows is no new text to decide: the cache stays as it was.
    const QString appending =
        QStringLiteral("string s=\"\"\nfor(int i=0;i<20000;i++)\n{\ns=s+i\nif(s>=\"99\")\n{\n}\n}\n");
    const Timing appendingRun = run(appending, true, true);
    std::printf("loop appending to a string, %d statements: cache at most %.3f MB in %zu entries\n",
                appendingRun.statements, megabytes(appendingRun.cacheBytes), appendingRun.cacheEntries);

    run(passScript(0), true);
    const Timing plain = run(passScript(0), true);
    const Timing padded = run(passScript(10000), true);
    std::printf("1000-statement script: %.0f statements/s; padded with 10000: %.0f statements/s; "
                "cost ratio padded/plain %.2f\n",
                plain.perSecond(), padded.perSecond(), plain.perSecond() / padded.perSecond());
    jumpTablesAgainstScan();
    return 0;
}
