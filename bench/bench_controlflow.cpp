// Statements per second of a for loop around an integer assignment with arithmetic, a string assignment
// and an if with a comparison, beside CPython on the same loop; the cost per statement of a 1 000-statement
// script against the same script padded with 10 000 statements that its jumps pass over (the cost must not
// grow with the length); and the jump tables' block ends against the plain brace scan they replace.
#include "exec/blockmap.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

struct Timing {
    int statements = 0; // completed statements, to the last step signal (every eleventh)
    double seconds = 0;
    double perSecond() const { return statements / seconds; }
};

Timing run(const QString& script) {
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    Timing timing;
    QObject::connect(&thread, &QInstructionThread::Signal_StepNum,
                     [&](int steps) { timing.statements = qMax(timing.statements, steps); });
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
    const QString program = QStringLiteral(
        "import time\n"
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
    run(loop); // warm-up
    const Timing forLoop = run(loop);
    std::printf("for loop: %d statements in %.3f s: %.0f statements/s\n", forLoop.statements, forLoop.seconds,
                forLoop.perSecond());
    const double python = cpythonStatementsPerSecond(1000000);
    if (python > 0)
        std::printf("the same loop in CPython: %.0f statements/s; CPython / Rendavoxil: %.1fx\n", python,
                    python / forLoop.perSecond());
    else
        std::printf("the same loop in CPython: python3 not found\n");

    run(passScript(0));
    const Timing plain = run(passScript(0));
    const Timing padded = run(passScript(10000));
    std::printf("1000-statement script: %.0f statements/s; padded with 10000: %.0f statements/s; "
                "cost ratio padded/plain %.2f\n",
                plain.perSecond(), padded.perSecond(), plain.perSecond() / padded.perSecond());
    jumpTablesAgainstScan();
    return 0;
}
