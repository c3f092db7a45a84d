// Statements per second through preparation and the statement table, on the recording platform.
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    QString script;
    for (int i = 0; i < 20000; ++i)
        script += QStringLiteral("{\n}\n");
    QElapsedTimer timer;
    timer.start();
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(script));
    const qint64 prepared = timer.nsecsElapsed();
    thread.runHere();
    const qint64 total = timer.nsecsElapsed();
    std::printf("prepare 40000 statements: %.2f ms\n", prepared / 1e6);
    std::printf("run: %.0f statements/s\n", 40000.0 / ((total - prepared) / 1e9));
    return 0;
}
