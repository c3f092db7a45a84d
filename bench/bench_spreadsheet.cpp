// Spreadsheet forms on a real headless LibreOffice Calc: the time from excelcall to a usable workbook, and
// 1 000 cells written and read back through the forms, against the same cells through the automation layer
// alone (the reference: what the interpreter and the forms add).
#include "builtins/excel/automationobject.h"
#include "builtins/excel/excelstate.h"
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCells = 1000;

// Runs script; returns the milliseconds at which each printed line came, keyed by its text.
QMap<QString, double> timedRun(QInstructionThread& thread, const QString& script, QStringList* printed = nullptr) {
    QMap<QString, double> times;
    QElapsedTimer timer;
    QObject guard;
    QObject::connect(
        &thread, &QInstructionThread::Signal_Printf, &guard,
        [&] {
            for (const QString& line : thread.takeOutput().lines) {
                times.insert(line, timer.nsecsElapsed() / 1e6);
                if (printed) printed->append(line);
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        &thread, &QInstructionThread::Signal_LineError, &guard,
        [](const LineError& error) { std::fprintf(stderr, "%s\n", qPrintable(error.text())); }, Qt::DirectConnection);
    thread.running() = true;
    thread.instructions().replace(PrepareInstructions(script));
    timer.start();
    thread.runHere();
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!AutomationServerBuilt()) {
        std::printf("built without the spreadsheet server: nothing to measure\n");
        return 0;
    }
    platform::fake::FakePlatform desktop;
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);

    // excelcall to a usable workbook, each round with an office of its own, as every run has.
    std::vector<double> startTimes;
    for (int round = 0; round < 3; ++round) {
        const auto times = timedRun(
            thread, "printf(\"go\")\nexcelcall(\"invisible\")\nwb1(\"add\")\nprintf(wb1cellset(1,1,1,\"Value\",1))\n");
        if (!times.contains("1")) {
            std::printf("the office could not be started\n");
            return 1;
        }
        startTimes.push_back(times["1"] - times["go"]);
    }
    std::printf("excelcall to a usable workbook: median %.0f ms (rounds: %.0f, %.0f, %.0f)\n", median(startTimes),
                startTimes[0], startTimes[1], startTimes[2]);

    // 1 000 cells through the forms.
    QStringList printed;
    const auto times = timedRun(thread,
                                QStringLiteral(R"(excelcall("invisible")
wb1("add")
printf("written from")
for(int i=1;i<=%1;i++)
{
wb1cellset(1,i,1,"Value",i)
}
printf("read from")
int sum = 0
for(int j=1;j<=%1;j++)
{
sum = sum + wb1cellget(1,j,1,"Value")
}
printf("done")
printf(sum)
)")
                                    .arg(kCells),
                                &printed);
    const double writeMs = times["read from"] - times["written from"];
    const double readMs = times["done"] - times["read from"];
    const bool correct = printed.value(3) == QString::number(kCells * (kCells + 1) / 2);
    std::printf("forms: %d cells written in %.0f ms (%.0f cells/s), read back in %.0f ms (%.0f cells/s)%s\n", kCells,
                writeMs, kCells / (writeMs / 1000), readMs, kCells / (readMs / 1000), correct ? "" : ", WRONG SUM");

    // The same through the automation layer alone, on an office lent to the measurement.
    const std::shared_ptr<AutomationServer> server = CreateAutomationServer(true);
    server->setWait(BoundedWait);
    AutomationObject application;
    application.setControl(*server, "Excel.Application");
    application.querySubObject("WorkBooks").dynamicCall("Add");
    const AutomationObject sheet =
        application.querySubObject("ActiveWorkBook").querySubObject("Sheets").querySubObject("Item(int)", {1});
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kCells; ++i)
        sheet.querySubObject("Cells(int,int)", {i, 1}).setProperty("Value", i);
    const double layerWriteMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qlonglong layerSum = 0;
    for (int i = 1; i <= kCells; ++i)
        layerSum += sheet.querySubObject("Cells(int,int)", {i, 1}).property("Value").toLongLong();
    const double layerReadMs = timer.nsecsElapsed() / 1e6;
    server->end();
    std::printf("reference, the automation layer alone: written in %.0f ms, read in %.0f ms%s\n", layerWriteMs,
                layerReadMs, layerSum == kCells * (kCells + 1) / 2 ? "" : ", WRONG SUM");
    std::printf("forms / layer: writing %.2fx, reading %.2fx\n", writeMs / layerWriteMs, readMs / layerReadMs);
    return 0;
}
