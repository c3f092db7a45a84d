// A stop request ends a run wherever it waits: sleeping, waiting for the clock or a condition, looping,
// repeating keys, searching a large screen, reading its text or cutting it into glyphs, waiting for a silent
// server, a dialog or a rebuilt list, or printing without pause. The latencies themselves are measured by
// bench/bench_stoplatency; the bound here only catches a stop that is not heard, without flaking on a loaded
// machine.
#include "support/stopcases.h"
#include "support/testserver.h"

#include <QTemporaryDir>
#include <QtTest>

class StopLatency : public QObject {
    Q_OBJECT
private slots:
    void everyWaitEndsOnStop_data();
    void everyWaitEndsOnStop();

private:
    QTemporaryDir dir_;
    TestServer server_{neverAnswering()};
};

void StopLatency::everyWaitEndsOnStop_data() {
    QVERIFY(dir_.isValid());
    QVERIFY(server_.port() > 0);
    QTest::addColumn<int>("index");
    const QList<StopCase> cases = StopCases(dir_.path(), server_.port());
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(qPrintable(cases[i].name)) << i;
}

void StopLatency::everyWaitEndsOnStop() {
    QFETCH(int, index);
    const StopCase stopCase = StopCases(dir_.path(), server_.port()).at(index);
    const qint64 ms = StopLatencyMs(stopCase);
    QVERIFY2(ms >= 0, "the run ended before the stop request, or never");
    QVERIFY2(ms < 20 * stopCase.targetMs, qPrintable(QStringLiteral("%1 ms").arg(ms)));
}

QTEST_GUILESS_MAIN(StopLatency)
#include "tst_stoplatency.moc"
