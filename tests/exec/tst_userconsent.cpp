// A desktop that asks its user before it lets the program act (GNOME's portals): the run tells what is being
// asked while it waits, a stop request ends the wait without a line error, an answer that refuses is one, and
// what the user granted ends with each run.
#include "exec/preparation.h"
#include "exec/qinstructionthread.h"
#include "platform/fake/fakeplatform.h"

#include <QtTest>
#include <chrono>
#include <thread>

namespace {

// Its pointer moves only once the user has answered: a "no" unless the run gives up first.
class AskingDesktop : public platform::fake::FakePlatform {
public:
    platform::Result movePointer(int, int) override {
        consent().asking("请在桌面的对话框中回答");
        for (int waited = 0; waited < 300 && !consent().abandoned() && !refuse; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        consent().asking(std::string());
        return platform::Result::unavailable(refuse ? "用户没有允许" : "运行停止了");
    }
    std::atomic<bool> refuse{false};
};

} // namespace

class UserConsent : public QObject {
    Q_OBJECT
private slots:
    void stopEndsTheWaitWithoutAnError();
    void refusalIsTheRunsError();

private:
    struct Run {
        QStringList notices;
        QStringList errors;
    };
    Run run(AskingDesktop& desktop, QInstructionThread& thread, bool stopWhenAsked);
};

UserConsent::Run UserConsent::run(AskingDesktop& desktop, QInstructionThread& thread, bool stopWhenAsked) {
    Run seen;
    QObject guard;
    QObject::connect(
        &thread, &QInstructionThread::Signal_Notice, &guard,
        [&](const QString& text) {
            seen.notices.append(text);
            if (!text.isEmpty() && stopWhenAsked) thread.requestStop(); // Ctrl+Q while the dialog is up
            if (!text.isEmpty() && !stopWhenAsked) desktop.refuse = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        &thread, &QInstructionThread::Signal_LineError, &guard,
        [&](const LineError& error) { seen.errors.append(error.text()); }, Qt::DirectConnection);
    thread.prepareRun(PrepareInstructions("mouse(1,1)\nprintf(\"after\")"));
    thread.runHere();
    return seen;
}

void UserConsent::stopEndsTheWaitWithoutAnError() {
    AskingDesktop desktop;
    int ended = 0;
    desktop.consent().atRunEnd([&] { ++ended; });
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    const Run seen = run(desktop, thread, true);
    QCOMPARE(seen.notices, (QStringList{"请在桌面的对话框中回答", ""}));
    QCOMPARE(seen.errors, QStringList());
    QCOMPARE(ended, 1);
    QVERIFY(!desktop.consent().abandoned()); // between runs nothing waits for a run
}

void UserConsent::refusalIsTheRunsError() {
    AskingDesktop desktop;
    int ended = 0;
    desktop.consent().atRunEnd([&] { ++ended; });
    QInstructionThread thread(desktop);
    thread.setStartDelay(0);
    for (int round = 1; round <= 2; ++round) { // asked again in the next run
        desktop.refuse = false;
        const Run seen = run(desktop, thread, false);
        QCOMPARE(seen.notices, (QStringList{"请在桌面的对话框中回答", ""}));
        QCOMPARE(seen.errors.size(), 1);
        QVERIFY2(seen.errors.first().endsWith("用户没有允许"), qPrintable(seen.errors.first()));
        QCOMPARE(ended, round);
    }
}

QTEST_GUILESS_MAIN(UserConsent)
#include "tst_userconsent.moc"
