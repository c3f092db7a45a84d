// Typing a text of 1000 characters into another process's window on a real X server, as typetext does: the time
// of the platform call (goal: at most 250 ms) and whether the same text arrived, for a form's worth of plain text
// and for mixed text (capitals, punctuation, line breaks, tabs, Chinese, emoji). The reference is xdotool's
// "type --delay 0" of the same text into the same window, timed by the same clock. Run under an X server, for
// example tools/with-desktop.sh build/bench/bench_typetext.
#include "platform/platform.h"
#include "support/targetwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace {

const char* const kTitle = "rvx typing bench target";

QString thousandCharacters(bool mixed) {
    const QString plain = QStringLiteral("Dear customer, please find the order 4711 attached. ");
    const QString rich =
        QString::fromUtf8("Order #4711: 12 x \"Widget\" @ 3.50€ (VAT 19%)\n\t客户：张三，北京。 OK 👍 ");
    QString text;
    while (text.size() < 1000)
        text += mixed ? rich : plain;
    // Whole characters: a cut through a surrogate pair would leave half an emoji.
    int end = 1000;
    if (text.at(end - 1).isHighSurrogate()) --end;
    return text.left(end);
}

struct Timed {
    double ms = 0;
    bool arrived = false;
};

template <class Type> Timed typeAndCheck(TargetWindow& target, const QString& text, Type type) {
    const QString before = target.padText();
    QElapsedTimer timer;
    timer.start();
    type();
    Timed timed;
    timed.ms = timer.nsecsElapsed() / 1e6;
    timed.arrived = target.waitForPadText(before + text, 20000);
    return timed;
}

} // namespace

int main(int argc, char** argv) {
    if (IsTargetWindowRun()) return RunTargetWindow(argc, argv);
    QApplication app(argc, argv);
    std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
    TargetWindow target(QString::fromLatin1(kTitle), 0, TargetWindow::Field::TextPad);
    platform::WindowId window = 0;
    if (!desktop->hasDesktop() || !target.start() || !desktop->windows().findWindow(kTitle, window).ok()) {
        std::printf("typetext: no X server or no receiver window\n");
        return 1;
    }
    std::printf("%-34s %12s %8s %14s %8s %7s\n", "1000 characters", "typetext ms", "arrived", "xdotool ms", "arrived",
                "ratio");
    for (bool mixed : {false, true}) {
        const QString text = thousandCharacters(mixed);
        desktop->windows().showWindow(window);
        const Timed ours = typeAndCheck(target, text, [&] { desktop->input().typeText(text.toStdString()); });
        const Timed reference = typeAndCheck(target, text, [&] {
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
        });
        std::printf("%-34s %12.1f %8s %14.1f %8s %7.2f\n", mixed ? "mixed (goal: at most 250 ms)" : "plain text",
                    ours.ms, ours.arrived ? "yes" : "NO", reference.ms, reference.arrived ? "yes" : "no",
                    reference.ms / ours.ms);
    }
    return 0;
}
