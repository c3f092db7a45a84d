// The one way a run waits: a predicate met, a time limit reached, or a stop request, which must end any
// wait within a few slices whatever its length.
#include "exec/language.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/runcontext.h"
#include "runtime/runemitter.h"
#include "support/silentemitter.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <thread>

class Waits : public QObject {
    Q_OBJECT
private slots:
    void init();
    void endsWhenDoneOrAtItsLimit();
    void stopRequestEndsAnyWait();
    void waitAfterOwnErrorEndsOnlyOnStop();

private:
    platform::fake::FakePlatform desktop_;
    SilentEmitter emitter_;
    std::unique_ptr<RunContext> context_;
};

void Waits::init() {
    context_ = std::make_unique<RunContext>(desktop_, emitter_, TheLanguage());
    context_->running = true;
}

void Waits::endsWhenDoneOrAtItsLimit() {
    int polls = 0;
    QCOMPARE(context_->waitUntil([&] { return ++polls == 3; }, 5000), WaitResult::Done);
    QCOMPARE(polls, 3);
    QCOMPARE(context_->waitUntil([] { return false; }, 30), WaitResult::TimedOut);
    QVERIFY(context_->pause(20));
    QVERIFY(context_->pause(0));  // nothing to wait for
    QVERIFY(context_->pause(-5)); // a negative pause is no wait at all, not an endless one
}

void Waits::stopRequestEndsAnyWait() {
    for (const int limit : {-1, 600000}) {
        context_->running = true;
        std::thread stopper([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            context_->running = false; // what the window's stop request does
            context_->waitEnabled = false;
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(context_->waitUntil([] { return false; }, limit), WaitResult::Stopped);
        stopper.join();
        QVERIFY2(timer.elapsed() < 5000, "a stop request must end the wait"); // generous: loaded machines
    }
}

// A keyboard statement that met an unknown key finishes its repetitions with their pauses: its own line
// error has cleared running, but only a stop request ends its waits.
void Waits::waitAfterOwnErrorEndsOnlyOnStop() {
    context_->waitEnabled = true;
    context_->running = false;
    QVERIFY(context_->pause(20));
    context_->waitEnabled = false;
    QVERIFY(!context_->pause(20));
}

QTEST_APPLESS_MAIN(Waits)
#include "tst_waits.moc"
