// Which desktop a POSIX session gets from its environment, and what a desktop that cannot give a service says.
#include "platform/posix/desktopchoice.h"
#include "platform/unavailable.h"

#include <QtTest>

using platform::posix::ChooseDesktop;
using platform::posix::DesktopKind;

// Passes pairs of override and Wayland display values to ChooseDesktop as plain arguments, without
// setting environment variables, and checks the kind picked and whether a problem text comes with
// it. Qt Test pairs choice_data() with choice() by name and runs the latter once per row. The last
// test builds an Unavailable directly, so it needs no desktop.
class DesktopChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void unavailableSaysWhatAndWhere();
};

void DesktopChoice::choice_data() {
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("problem");
    // QTEST reads the expected value as the type it compares, so choice() casts the kind to int as
    // well.
    const int x11 = int(DesktopKind::X11), wayland = int(DesktopKind::Wayland);
    QTest::newRow("nothing set: X11 says it cannot connect") << QByteArray() << QByteArray() << x11 << false;
    QTest::newRow("a Wayland display") << QByteArray() << QByteArray("wayland-1") << wayland << false;
    QTest::newRow("x11 over a Wayland display (XWayland)")
        << QByteArray("x11") << QByteArray("wayland-1") << x11 << false;
    QTest::newRow("wayland without a display variable") << QByteArray("wayland") << QByteArray() << wayland << false;
    QTest::newRow("letter case") << QByteArray("Wayland") << QByteArray() << wayland << false;
    // The bad override is reported, yet the display variable still decides: "gnome" with wayland-1
    // gives Wayland plus a problem.
    QTest::newRow("unknown name") << QByteArray("gnome") << QByteArray("wayland-1") << wayland << true;
}

void DesktopChoice::choice() {
    QFETCH(QByteArray, override);
    QFETCH(QByteArray, waylandDisplay);
    // constData() of a null QByteArray points to an empty string, so without these checks an unset
    // variable would arrive as one set to nothing.
    const auto chosen = ChooseDesktop(override.isNull() ? nullptr : override.constData(),
                                      waylandDisplay.isNull() ? nullptr : waylandDisplay.constData());
    QTEST(int(chosen.kind), "kind");
    QTEST(!chosen.problem.empty(), "problem");
    if (!chosen.problem.empty()) QVERIFY(chosen.problem.find("x11 或 wayland") != std::string::npos);
}

void DesktopChoice::unavailableSaysWhatAndWhere() {
    platform::Unavailable none(platform::Service::Recording, "Wayland: sway", "没有协议");
    platform::Recording& recording = none;
    const platform::Result result = recording.startInputRecording([](const platform::InputEvent&) {});
    QCOMPARE(result.status(), platform::Status::NotAvailable);
    QCOMPARE(QString::fromStdString(result.reason()),
             QStringLiteral("录制键鼠在此桌面(Wayland: sway)上不可用：没有协议"));
    // Starting from 7 shows that the failing call itself writes the zeros.
    int x = 7, y = 7;
    QCOMPARE(none.pointerPosition(x, y).status(), platform::Status::NotAvailable);
    QCOMPARE(QPoint(x, y), QPoint(0, 0));
}

QTEST_GUILESS_MAIN(DesktopChoice)
#include "tst_desktopchoice.moc"
