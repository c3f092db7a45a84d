#include "officelink.h"

#include "builtins/excel/callticket.h"
#include "builtins/excel/libreoffice/officeprocess.h"
#include "builtins/excel/libreoffice/officeprofile.h"
#include "builtins/excel/libreoffice/unovalues.h"
#include "builtins/excel/linkqueue.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>

using namespace css;

// Failures inside the office are not errors of the script; QT_LOGGING_RULES="rendavoxil.office.debug=true"
// shows them.
Q_LOGGING_CATEGORY(officeLog, "rendavoxil.office", QtWarningMsg)

namespace {

void ignoreBrokenPipes(int) {}

// The local end of every connection, made once per program when its first office starts. Bootstrapping
// the UNO runtime twice in one process is not supported, and its result never changes.
uno::Reference<uno::XComponentContext> localContext() {
    static const uno::Reference<uno::XComponentContext> context = [] {
        // The runtime writes to the office's pipe without asking to be spared SIGPIPE: an office that dies
        // mid-call would take this program with it. A handler of our own (not SIG_IGN, which children
        // would inherit) turns that into a failed write; one the program already has stays.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction quiet {};
            quiet.sa_handler = ignoreBrokenPipes;
            sigemptyset(&quiet.sa_mask);
            sigaction(SIGPIPE, &quiet, nullptr);
        }
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            OUString("vnd.sun.star.pathname:" RENDAVOXIL_OFFICE_DIR "/fundamentalrc"));
        try {
            return cppu::defaultBootstrap_InitialComponentContext();
        } catch (...) {
            return uno::Reference<uno::XComponentContext>();
        }
    }();
    return context;
}

void closeQuietly(const uno::Reference<lang::XComponent>& document) {
    try {
        uno::Reference<util::XCloseable> closeable(document, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (document.is())
            document->dispose();
    } catch (const uno::Exception&) {
    }
}

} // namespace

OfficeWorkbook* OfficeDesk::workbook(const uno::Reference<lang::XComponent>& document) {
    for (OfficeWorkbook& entry : workbooks)
        if (entry.document == document) return &entry;
    return nullptr;
}

void OfficeDesk::forget(const uno::Reference<lang::XComponent>& document) {
    workbooks.erase(std::remove_if(workbooks.begin(), workbooks.end(),
                                   [&](const OfficeWorkbook& entry) { return entry.document == document; }),
                    workbooks.end());
    if (active == document) active = workbooks.empty() ? uno::Reference<lang::XComponent>() : workbooks.back().document;
}

void OfficeDesk::closeAll() {
    for (const OfficeWorkbook& entry : workbooks)
        closeQuietly(entry.document);
    workbooks.clear();
    active.clear();
}

// Everything the link's thread touches, shared with that thread so that a thread left behind (an office
// that would not die) never outlives what it uses.
struct OfficeLink::Core {
    OfficeOptions options;

    std::thread thread;
    LinkQueue queue;
    std::shared_ptr<CallTicket> threadDone = std::make_shared<CallTicket>();
    bool threadLeft = false; // stopThread detached it

    std::mutex processMutex;
    OfficeProcess process;
    std::unique_ptr<OfficeProfile> profile;
    QString pipeName;

    OfficeDesk desk; // the link's thread only
    QString failure; // why the start failed; written before the start's ticket is finished

    std::atomic<bool> connected{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> ending{false};
    std::atomic<bool> cancelStart{false};
    std::atomic<LinkFault> fault{LinkFault::None};

    explicit Core(OfficeOptions o) : options(std::move(o)) {}

    void loop() {
        // A write to the pipe of an office that died raises SIGPIPE in the writing thread. Blocked here, it is
        // blocked in the threads UNO starts from here too (they inherit the mask), so that such a write only
        // fails, whatever handler the process has (a test framework's ends the process).
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        queue.runUntilStopped();
        killOffice();
        desk = OfficeDesk();
        threadDone->finish();
    }

    void noteFault(LinkFault what) {
        LinkFault none = LinkFault::None;
        fault.compare_exchange_strong(none, what);
    }

    bool officeRunning() {
        std::lock_guard<std::mutex> lock(processMutex);
        return process.running();
    }

    void killOffice() {
        std::lock_guard<std::mutex> lock(processMutex);
        process.kill();
    }

    QStringList officeArguments() const {
        QStringList arguments;
        if (!options.visible)
            arguments << QStringLiteral("--headless") << QStringLiteral("--invisible") << QStringLiteral("--nodefault");
        arguments << QStringLiteral("--norestore") << QStringLiteral("--nologo") << QStringLiteral("--nolockcheck")
                  << QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(profile->path()).toString(QUrl::FullyEncoded)
                  << QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipeName);
        return arguments;
    }

    QStringList officeEnvironment() const { return {QStringLiteral("TMPDIR=") + profile->officeTemporaryFolder()}; }

    // Link thread: starts the office and connects, until connected, cancelled or the office gave up.
    void connect() {
        const uno::Reference<uno::XComponentContext> local = localContext();
        if (!local.is()) {
            failure =
                QStringLiteral("the UNO runtime of %1 could not be started").arg(QStringLiteral(RENDAVOXIL_OFFICE_DIR));
            return;
        }
        uno::Reference<bridge::XUnoUrlResolver> resolver;
        try {
            resolver = bridge::UnoUrlResolver::create(local);
        } catch (const uno::Exception&) {
            failure = QStringLiteral("no UNO URL resolver");
            return;
        }
        {
            std::lock_guard<std::mutex> lock(processMutex);
            if (cancelStart || !process.start(options.program, officeArguments(), officeEnvironment())) {
                failure = QStringLiteral("%1 could not be started").arg(options.program);
                return;
            }
        }
        const OUString url =
            ToOUString(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName));
        int restarts = 0;
        while (!cancelStart) {
            try {
                uno::Reference<uno::XComponentContext> remote(resolver->resolve(url), uno::UNO_QUERY_THROW);
                desk.context = remote;
                desk.desktop = frame::Desktop::create(remote);
                desk.shown = options.visible;
                connected = true;
                KeepOfficeProfileTemplate(profile->path());
                return;
            } catch (const uno::Exception&) {
                // not accepting yet
            }
            {
                std::lock_guard<std::mutex> lock(processMutex);
                if (!process.running()) {
                    // 81: the office set up a new profile and asks to be started again.
                    constexpr int kRestartRequest = 81;
                    const bool restart = process.exitCode() == kRestartRequest && ++restarts <= 3 && !cancelStart;
                    if (!restart || !process.start(options.program, officeArguments(), officeEnvironment())) {
                        failure = QStringLiteral("%1 ended with code %2").arg(options.program).arg(process.exitCode());
                        return;
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25)); // a failed attempt is cheap: try often
        }
    }

    // Link thread, after a DisposedException: the bridge gone means the office is lost; a disposed
    // document (a window the user closed) is only a failed call.
    void noteDisposed() {
        if (ending) return;
        try {
            if (desk.desktop.is()) desk.desktop->getCurrentComponent();
            return;
        } catch (const lang::DisposedException&) {
        } catch (const uno::Exception&) {
            return;
        }
        lost = true;
        noteFault(LinkFault::Exited);
    }

    // True when the thread has ended (or never ran).
    bool stopThread() {
        cancelStart = true;
        killOffice();
        queue.stop();
        if (!thread.joinable()) return !threadLeft;
        // With the office killed, a call still running returns at once; should it not, the thread is left
        // to finish on its own rather than hold up the end of the run.
        if (threadDone->waitFor(std::chrono::seconds(5))) {
            thread.join();
            return true;
        }
        thread.detach();
        threadLeft = true;
        return false;
    }
};

OfficeLink::OfficeLink(OfficeOptions options) : options_(std::move(options)), core_(std::make_shared<Core>(options_)) {}

OfficeLink::~OfficeLink() {
    // A thread left behind may still use the profile: it goes with the thread's last hold on the core.
    if (core_->stopThread()) RemoveOfficeProfileLater(std::move(core_->profile));
}

bool OfficeLink::start(const AutomationWait& wait) {
    if (wait({}, 0) == WaitResult::Stopped) return false; // a run on its way out starts no office
    const std::shared_ptr<Core> core = core_;
    // What offices of killed programs left behind goes first; the office's own temporary files stay in its profile.
    SweepStaleOfficeProfiles(QDir::tempPath());
    core->profile = std::make_unique<OfficeProfile>(QDir::tempPath());
    if (!core->profile->isValid()) {
        core->noteFault(LinkFault::NotStarted);
        qWarning("office: no profile folder could be made in %s", qPrintable(QDir::tempPath()));
        return false;
    }
    SeedOfficeProfile(core->profile->path());
    core->pipeName = QStringLiteral("rendavoxil-%1-%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QUuid::createUuid().toString(QUuid::Id128));
    core->thread = std::thread([core] { core->loop(); });
    const std::shared_ptr<CallTicket> started = core->queue.post([core] { core->connect(); });
    const WaitResult result = wait([&] { return started->waitFor(kTicketLook); }, options_.startLimitMs);
    if (result == WaitResult::Done && core->connected) return true;
    core->cancelStart = true;
    core->killOffice();
    if (result == WaitResult::Stopped) return false;
    core->noteFault(LinkFault::NotStarted);
    if (result == WaitResult::TimedOut)
        qWarning("office: %s did not accept a connection within %d ms", qPrintable(options_.program),
                 options_.startLimitMs);
    else
        qWarning("office: %s", qPrintable(core->failure));
    return false;
}

OfficeLink::Outcome OfficeLink::run(std::function<void(OfficeDesk&)> work, const AutomationWait& wait) {
    if (!usable()) return Outcome::Lost;
    const std::shared_ptr<Core> core = core_;
    const std::shared_ptr<CallTicket> ticket = core->queue.post([core, work = std::move(work)] {
        if (core->lost) return;
        try {
            work(core->desk);
        } catch (const lang::DisposedException&) {
            core->noteDisposed();
        } catch (const uno::Exception& e) {
            // the call failed inside the office: the caller's result says so
            qCDebug(officeLog, "office call failed: %s", qPrintable(FromOUString(e.Message)));
        } catch (const std::exception& e) {
            qCDebug(officeLog, "office call failed: %s", e.what());
        }
    });
    const WaitResult result = wait([&] { return ticket->waitFor(kTicketLook); }, options_.callLimitMs);
    if (result == WaitResult::Stopped) {
        // The call is left in the office, which may be busy with it for long or never answer: the link is
        // not used again.
        core->lost = true;
        return Outcome::Stopped;
    }
    if (result == WaitResult::TimedOut) {
        core->noteFault(LinkFault::NotAnswering);
        core->lost = true;
        core->killOffice();
        qWarning("office: a call did not come back in time; the office was ended");
        return Outcome::Lost;
    }
    return core->lost ? Outcome::Lost : Outcome::Done;
}

bool OfficeLink::usable() const {
    return core_->connected && !core_->lost && !core_->ending;
}

LinkFault OfficeLink::takeFault() {
    return core_->fault.exchange(LinkFault::None);
}

void OfficeLink::end(const AutomationWait& wait) {
    const std::shared_ptr<Core> core = core_;
    if (usable()) {
        core->ending = true; // what follows ends the office on purpose: no fault
        const std::shared_ptr<CallTicket> closed = core->queue.post([core] {
            OfficeDesk& desk = core->desk;
            desk.closeAll();
            try {
                desk.desktop->terminate();
            } catch (const uno::Exception&) {
                // the office may be gone before it answers
            }
        });
        constexpr int kTerminateMs = 10000;
        if (wait([&] { return closed->waitFor(kTicketLook); }, kTerminateMs) == WaitResult::Done)
            wait([&] { return !core->officeRunning(); }, kTerminateMs);
    }
    core->ending = true;
    core->stopThread();
}

void OfficeLink::kill() {
    core_->ending = true; // ended on purpose: no fault
    core_->stopThread();
}
