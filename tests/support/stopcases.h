// Scripts that wait in each way a statement can, and the time a stop request takes to end their run: what the
// stop tests assert with generous bounds and the stop-latency benchmark measures.
#pragma once

#include "support/scriptharness.h"

#include <QList>
#include <QString>
#include <functional>

struct StopCase {
    QString name;
    QString script;
    int targetMs; // what a user may wait for after pressing stop
    // Sets up the scripted desktop (a large screen) or the answers to refresh; may be empty.
    std::function<void(ScriptHarness&)> prepare;
    int settleMs = 300; // how long the script runs before the stop request
    // Done just before the stop request (the office made silent); may be empty.
    std::function<void()> beforeStop;
};

// One case for every way of waiting that needs no real desktop; files go to dir, and a server that never
// answers listens on silentPort of 127.0.0.1.
QList<StopCase> StopCases(const QString& dir, int silentPort);

// Stops during spreadsheet calls on a real office (started by the run, with its profile below dir): while
// calls come and go, while a call waits on an office that no longer answers, and with the office idle. Empty
// when the program was built without spreadsheets.
QList<StopCase> OfficeStopCases(const QString& dir);

// Starts the case's script on a thread of its own, lets it run for the case's settleMs, asks it to stop as the window's
// stop key does and returns the milliseconds until the run has ended; -1 when the run ended before the stop
// request or did not end within 20 s of it.
qint64 StopLatencyMs(const StopCase& stopCase);
