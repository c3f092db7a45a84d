// Desktop latency on a real X server: from a keyboard statement to the key arriving in another
// process's window, and from a hotkey press to the run starting. Each is printed beside the same path
// without the interpreter or the window (a press and a release by bare platform calls, each sent at once;
// a hotkey delivered to a bare handler), with the ratio. Run under an
// X server, for example tools/with-desktop.sh build/bench/bench_desktop (the 50 ms pause after a keyboard
// statement comes after its events and is not part of the first figure).
#include "exec/dispatch.h"
#include "exec/qinstructionthread.h"
#include "platform/platform.h"
#include "runtime/startupvalues.h"
#include "shell/hotkeyids.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <ui_mainwindow.h>
#include <vector>

// Xlib last: its macros (Status, None) would otherwise rename the platform layer's names above.
#include <X11/Xlib.h>
#undef Status // the platform layer's result type is meant below, never Xlib's

namespace {

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The other process: a plain X window that prints the monotonic time of every key press it receives.
int runReceiver() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 200, 200, 300, 200, 0, 0, 0xffffff);
    XStoreName(display, window, "rvx bench receiver");
    XSelectInput(display, window, KeyPressMask | FocusChangeMask | ExposureMask);
    XMapRaised(display, window);
    XFlush(display);
    bool announced = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress) {
            std::printf("key %lld\n", monotonicNs());
            std::fflush(stdout);
        } else if ((event.type == Expose || event.type == FocusIn) && !announced) {
            announced = true;
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}

struct Figures {
    double median;
    double p95;
};

Figures figuresOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values[std::min(values.size() - 1, values.size() * 95 / 100)]};
}

bool readLine(QProcess& process, QByteArray& line, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine()) {
        if (timer.elapsed() > timeoutMs || !process.waitForReadyRead(timeoutMs)) return false;
    }
    line = process.readLine().trimmed();
    return true;
}

void keyboardToWindow(platform::Platform& desktop, int rounds) {
    QProcess receiver;
    receiver.start(QCoreApplication::applicationFilePath(), {"--receiver"});
    QByteArray line;
    if (!receiver.waitForStarted() || !readLine(receiver, line, 5000)) {
        std::printf("keyboard: no receiver window\n");
        return;
    }
    QInstructionThread thread(desktop);
    RunContext& context = thread.context();
    context.running = true;
    DispatchStatement(context, QStringLiteral("showwindow(\"rvx bench receiver\")"));
    // One key into the receiver, sent by `send`; the milliseconds until it arrived, or a negative value.
    const auto keyLatency = [&](const std::function<void()>& send) {
        const long long start = monotonicNs();
        send();
        if (!readLine(receiver, line, 2000) || !line.startsWith("key ")) return -1.0;
        return (line.mid(4).toLongLong() - start) / 1e6;
    };
    const int letterA = 0x41;
    const auto bareKey = [&] {
        desktop.input().key(letterA, true);
        desktop.input().key(letterA, false);
    };
    // The receiver takes the focus a moment after showwindow returns: the first keys may go elsewhere.
    for (int attempt = 0; attempt < 5 && keyLatency(bareKey) < 0; ++attempt) {
    }
    std::vector<double> bare, latencies;
    for (int i = 0; i < rounds; ++i) {
        const double floor = keyLatency(bareKey);
        const double statement = keyLatency([&] {
            DispatchStatement(context, QStringLiteral("keyboard(\"a\")")); // includes the 50 ms pause after it
        });
        if (floor < 0 || statement < 0) {
            std::printf("keyboard: key %d did not arrive\n", i);
            break;
        }
        bare.push_back(floor);
        latencies.push_back(statement);
    }
    receiver.kill();
    receiver.waitForFinished();
    if (latencies.empty()) return;
    const Figures f = figuresOf(latencies), reference = figuresOf(bare);
    std::printf("keyboard statement -> key in another process's window: median %.2f ms, p95 %.2f ms (%zu keys)\n",
                f.median, f.p95, latencies.size());
    std::printf("  bare platform key -> same window: median %.2f ms, p95 %.2f ms; ratio of medians %.1f\n",
                reference.median, reference.p95, f.median / std::max(reference.median, 0.001));
}

// Presses Ctrl + letter and keeps the events flowing until `reached` is set (or 2 s pass), then releases the
// keys. The milliseconds from the press to `reached`, or a negative value.
double pressChord(platform::Platform& desktop, int control, int letter, const long long& reached) {
    desktop.input().key(control, true);
    const long long pressed = monotonicNs();
    desktop.input().key(letter, true);
    QElapsedTimer timer;
    timer.start();
    while (!reached && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    desktop.input().key(letter, false);
    desktop.input().key(control, false);
    return reached ? (reached - pressed) / 1e6 : -1.0;
}

// The floor of the hotkey figure: a press of the same chord delivered to a bare handler, no window, no run.
Figures bareHotkey(platform::Platform& desktop, int rounds, int control, int letter) {
    long long delivered = 0;
    desktop.hotkeys().setHotkeyHandler([&](int) { delivered = monotonicNs(); });
    std::vector<double> latencies;
    if (desktop.hotkeys().registerHotkey(1, letter) == platform::Status::Ok) {
        for (int i = 0; i < rounds; ++i) {
            delivered = 0;
            const double latency = pressChord(desktop, control, letter, delivered);
            if (latency < 0) break;
            latencies.push_back(latency);
        }
        desktop.hotkeys().unregisterHotkey(1);
    }
    desktop.hotkeys().setHotkeyHandler(nullptr);
    if (latencies.empty()) return {-1, -1};
    return figuresOf(latencies);
}

void hotkeyToRun(platform::Platform& desktop, int rounds) {
    const int control = 0x11, letterE = 0x45;
    const Figures reference = bareHotkey(desktop, rounds, control, letterE);
    QTemporaryDir dir;
    StartupValues start;
    start.programPath = dir.path() + "/rendavoxil";
    start.programDirectory = dir.path() + "/";
    start.settingsFilePath = start.programDirectory + "Rendavoxil.rvs";
    start.launchArgument = QStringLiteral("-autorun"); // hidden, as it usually is
    setStartupValues(start);
    MainWindow window(desktop);
    QInstructionThread& thread = window.instructionThread();
    thread.setStartDelay(0);
    window.form()->tEdt_ExecuteText->setPlainText(QStringLiteral("printf(\"x\")"));
    long long started = 0;
    QObject::connect(&thread, &QThread::started, [&] { started = monotonicNs(); });
    std::vector<double> latencies;
    for (int i = 0; i < rounds; ++i) {
        started = 0;
        const double latency = pressChord(desktop, control, letterE, started);
        if (latency < 0) {
            std::printf("hotkey: run %d did not start\n", i);
            break;
        }
        latencies.push_back(latency);
        thread.wait(2000);
        for (int spin = 0; spin < 20; ++spin)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // the window returns to idle
    }
    if (latencies.empty()) return;
    const Figures f = figuresOf(latencies);
    std::printf("hotkey Ctrl+E -> run starting: median %.2f ms, p95 %.2f ms (%zu presses)\n", f.median, f.p95,
                latencies.size());
    if (reference.median < 0)
        std::printf("  bare hotkey delivery: not measured (the chord could not be registered)\n");
    else
        std::printf("  bare hotkey delivery: median %.2f ms, p95 %.2f ms; ratio of medians %.1f\n", reference.median,
                    reference.p95, f.median / std::max(reference.median, 0.001));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--receiver") return runReceiver();
    QApplication app(argc, argv);
    std::unique_ptr<platform::Platform> desktop = platform::createPlatform();
    if (!desktop->hasDesktop()) {
        std::printf("no X server: run this under one (tools/with-desktop.sh)\n");
        return 1;
    }
    keyboardToWindow(*desktop, 60);
    hotkeyToRun(*desktop, 60);
    return 0;
}
