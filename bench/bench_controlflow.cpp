// Statements per second of a for loop around an integer assignment with arithmetic, a string assignment
// and an if with a comparison; and the cost per statement of a 1 000-statement script against the same
// script padded with 10 000 statements that its jumps pass over (the cost must not grow with the length).
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    const QString loop = QStringLiteral("int a=0\nstring s=\"\"\nfor(int i=0;i<100000;i++)\n{\n"
                                        "a=i*2+1\ns=\"x\"+a\nif(a>0)\n}\n");
    run(loop); // warm-up
    const Timing forLoop = run(loop);
    std::printf("for loop: %d statements in %.3f s: %.0f statements/s (target 300000)\n", forLoop.statements,
                forLoop.seconds, forLoop.perSecond());

    run(passScript(0));
    const Timing plain = run(passScript(0));
    const Timing padded = run(passScript(10000));
    std::printf("1000-statement script: %.0f statements/s; padded with 10000: %.0f statements/s; "
                "cost ratio padded/plain %.2f\n",
                plain.perSecond(), padded.perSecond(), plain.perSecond() / padded.perSecond());
    return 0;
}
