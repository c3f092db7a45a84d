// The program's COM client (builtins/excel/windows) against the spreadsheet stand-in, registered in the wine
// prefix as "Excel.Application": "comclienttests CASE" runs one case and exits 0 when every check held. The
// stand-in's log (RENDAVOXIL_STANDIN_LOG, passed on to the server through the environment) tells what reached it.
#include "builtins/excel/windows/comlink.h"
#include "testharness.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using wintest::TestRun;
using Kind = ComCall::Kind;
using Clock = std::chrono::steady_clock;

std::wstring logPath;

std::vector<std::string> logLines() {
    std::ifstream in(wintest::utf8(logPath));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What the log says of the server process pid: objects made and not let go, and whether it was told to quit
// and ended.
struct ServerRecord {
    std::set<std::string> unreleased;
    bool quit = false;
    bool exited = false;
};

ServerRecord recordOf(unsigned long pid) {
    ServerRecord record;
    const std::string prefix = std::to_string(pid) + " ";
    for (const std::string& line : logLines()) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::istringstream words(line.substr(prefix.size()));
        std::string event, object;
        words >> event >> object;
        if (event == "new") record.unreleased.insert(object);
        if (event == "release") record.unreleased.erase(object);
        if (event == "quit") record.quit = true;
        if (event == "exit") record.exited = true;
    }
    return record;
}

bool processEnded(unsigned long pid, int limitMs) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return true;
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(limitMs)) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

long long elapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Calls on one link, each checked to have worked unless it is expected to fail.
class Session {
public:
    Session(TestRun& run, ComLimits limits = ComLimits()) : run_(run), link_(limits) {}
    ComLink& link() { return link_; }

    ComObjectId application() {
        const ComOutcome made = link_.create(L"Excel.Application", ComBoundedWait);
        CHECK_EQ(run_, made.status, 0L);
        return made.value.object;
    }
    ComOutcome call(ComObjectId target, const wchar_t* member, Kind kind, std::vector<ComValue> arguments = {},
                    const ComWait& wait = ComBoundedWait) {
        ComCall request;
        request.target = target;
        request.member = member;
        request.kind = kind;
        request.arguments = std::move(arguments);
        return link_.invoke(request, wait);
    }
    ComValue get(ComObjectId target, const wchar_t* member, std::vector<ComValue> arguments = {}) {
        const ComOutcome outcome = call(target, member, Kind::Method, std::move(arguments));
        if (!run_.check(outcome.ok(), "call of " + wintest::utf8(member), __LINE__)) return ComValue();
        return outcome.value;
    }
    ComObjectId object(ComObjectId target, const wchar_t* member, std::vector<ComValue> arguments = {}) {
        const ComValue value = get(target, member, std::move(arguments));
        CHECK(run_, value.kind == ComValue::Kind::Object);
        return value.object;
    }
    bool put(ComObjectId target, const wchar_t* member, ComValue value) {
        return call(target, member, Kind::Put, {std::move(value)}).ok();
    }

    // Application -> Workbooks.Add -> Sheets.Item(1)
    ComObjectId newSheet(ComObjectId app, ComObjectId* workbook = nullptr) {
        const ComObjectId book = object(object(app, L"Workbooks"), L"Add");
        if (workbook) *workbook = book;
        return object(object(book, L"Sheets"), L"Item", {ComValue::of(1)});
    }

private:
    TestRun& run_;
    ComLink link_;
};

ComValue text(const wchar_t* t) {
    return ComValue::of(std::wstring(t));
}

// Every kind of value there and back through cells, objects as arguments, members that fail, the end of a run.
void testValues(TestRun& run) {
    Session s(run);
    const ComObjectId app = s.application();
    CHECK(run, s.link().serverProcessIds().size() == 1 && s.link().serverProcessIds()[0] != 0);
    const unsigned long pid = s.link().serverProcessIds()[0];

    // A setter in the manner of typed bindings puts the property.
    CHECK(run, s.call(app, L"SetVisible", Kind::Method, {ComValue::of(true)}).ok());
    CHECK(run, s.get(app, L"Visible") == ComValue::of(true));
    CHECK(run, s.put(app, L"DisplayAlerts", ComValue::of(false)));

    ComObjectId book = 0;
    const ComObjectId sheet = s.newSheet(app, &book);
    const auto cell = [&](const wchar_t* address) { return s.object(sheet, L"Range", {text(address)}); };
    struct Case {
        const wchar_t* address;
        ComValue written;
        ComValue read;
    };
    const Case cases[] = {
        {L"A1", text(L"苹果 & pears"), text(L"苹果 & pears")},
        {L"A2", ComValue::of(12), ComValue::of(12.0)}, // numbers come back as doubles
        {L"A3", ComValue::of(3.5), ComValue::of(3.5)},
        {L"A4", ComValue::of(true), ComValue::of(true)},
        {L"A5", ComValue::of(std::int64_t(1) << 40), ComValue::of(1099511627776.0)}, // wider than a Long
        {L"A6", text(L"=A2*2"), ComValue::of(24.0)},
        {L"A7", text(L"=1/0"), text(L"#DIV/0!")}, // a cell's error value reads as its text
        {L"A8", ComValue(), ComValue()},
    };
    for (const Case& c : cases) {
        const ComObjectId range = cell(c.address);
        CHECK(run, s.put(range, L"Value", c.written));
        if (!CHECK(run, s.get(range, L"Value") == c.read)) std::printf("  at %ls\n", c.address);
    }

    // A table is a SAFEARRAY both ways.
    const ComObjectId table = cell(L"C1:D2");
    const ComValue rows = ComValue::ofRows({{ComValue::of(1), text(L"x")}, {ComValue::of(false), ComValue::of(2.5)}});
    CHECK(run, s.put(table, L"Value", rows));
    CHECK(run, s.get(table, L"Value") ==
                   ComValue::ofRows({{ComValue::of(1.0), text(L"x")}, {ComValue::of(false), ComValue::of(2.5)}}));
    CHECK(run, s.get(s.object(table, L"Rows"), L"Count") == ComValue::of(2));
    CHECK(run, s.get(table, L"Address") == text(L"$C$1:$D$2"));

    // Colours go as the spreadsheet keeps them, 0xBBGGRR; truth values from numbers.
    const ComObjectId header = cell(L"A1");
    CHECK(run, s.put(s.object(header, L"Interior"), L"Color", ComValue::of(0x00C8FF)));
    CHECK(run, s.get(s.object(header, L"Interior"), L"Color") == ComValue::of(double(0x00C8FF)));
    CHECK(run, s.put(s.object(header, L"Font"), L"Bold", ComValue::of(1)));
    CHECK(run, s.get(s.object(header, L"Font"), L"Bold") == ComValue::of(true));

    // An object handed back as an argument reaches the server as its own: the copy lands in F4.
    CHECK(run, s.call(header, L"Copy", Kind::Method, {ComValue::ofObject(cell(L"F4"))}).ok());
    CHECK(run, s.get(cell(L"F4"), L"Value") == text(L"苹果 & pears"));

    // Members that do not exist or fail are failed calls; the link goes on.
    const ComOutcome unknown = s.call(header, L"Nonsense", Kind::Method);
    CHECK_EQ(run, unknown.status, static_cast<long>(DISP_E_UNKNOWNNAME));
    const ComOutcome failed = s.call(s.object(book, L"Sheets"), L"Item", Kind::Method, {ComValue::of(9)});
    CHECK_EQ(run, failed.status, static_cast<long>(DISP_E_EXCEPTION));
    CHECK(run, !s.put(header, L"Address", text(L"B2")));
    CHECK(run, s.link().usable());
    CHECK(run, s.link().takeFault() == ComFault::None);

    // The end of a run: the workbook closed without saving, the application told to quit, everything let go.
    ComCall close;
    close.target = book;
    close.member = L"Close";
    close.arguments = {ComValue::of(false)};
    ComCall quit;
    quit.target = app;
    quit.member = L"Quit";
    s.link().end({close, quit}, ComBoundedWait);
    CHECK_EQ(run, s.link().objectsHeld(), std::size_t(0));
    CHECK(run, processEnded(pid, 5000));
    const ServerRecord record = recordOf(pid);
    CHECK(run, record.quit);
    CHECK(run, record.exited);
    CHECK(run, record.unreleased.empty());
}

void testUnregistered(TestRun& run) {
    ComLink link;
    const auto started = Clock::now();
    const ComOutcome made = link.create(L"Rendavoxil.NoSuchProgram", ComBoundedWait);
    CHECK(run, made.status == REGDB_E_CLASSNOTREG || made.status == CO_E_CLASSSTRING);
    CHECK(run, elapsedMs(started) < 5000);
    CHECK(run, link.takeFault() == ComFault::None);
}

// A call that never comes back: past the call limit the server is ended and the link is not used again.
void testNotAnswering(TestRun& run) {
    ComLimits limits;
    limits.callMs = 1500;
    Session s(run, limits);
    const ComObjectId app = s.application();
    const unsigned long pid = s.link().serverProcessIds().empty() ? 0 : s.link().serverProcessIds()[0];
    CHECK(run, pid != 0);
    const ComObjectId book = s.object(s.object(app, L"Workbooks"), L"Add");
    const auto started = Clock::now();
    CHECK_EQ(run, s.call(book, L"Hang", Kind::Method).status, static_cast<long>(E_ABORT));
    const long long waited = elapsedMs(started);
    CHECK(run, waited >= 1400 && waited < 5000);
    CHECK(run, s.link().takeFault() == ComFault::NotAnswering);
    CHECK(run, processEnded(pid, 3000));
    CHECK(run, !s.link().usable());
    const auto refused = Clock::now();
    CHECK_EQ(run, s.call(app, L"Visible", Kind::Get).status, static_cast<long>(E_ABORT));
    CHECK(run, elapsedMs(refused) < 100);
    const auto ending = Clock::now();
    s.link().end({}, ComBoundedWait);
    CHECK(run, elapsedMs(ending) < 1000);
    CHECK(run, ComBoundedWait([&] { return s.link().objectsHeld() == 0; }, 3000) == ComWaitResult::Done);
}

// A stop while the server does not answer: the wait ends at once; the end of the run gives the call its grace
// time, then ends the server, without waiting out any limit.
void testStopWhileSilent(TestRun& run) {
    Session s(run);
    const ComObjectId app = s.application();
    const unsigned long pid = s.link().serverProcessIds().empty() ? 0 : s.link().serverProcessIds()[0];
    const ComObjectId book = s.object(s.object(app, L"Workbooks"), L"Add");
    const auto stopAt = Clock::now() + std::chrono::milliseconds(300);
    const ComWait stoppedSoon = [stopAt](const std::function<bool()>& done, int limitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        for (;;) {
            if (done()) return ComWaitResult::Done;
            if (Clock::now() >= stopAt) return ComWaitResult::Stopped;
            if (Clock::now() >= deadline) return ComWaitResult::TimedOut;
        }
    };
    const auto started = Clock::now();
    CHECK_EQ(run, s.call(book, L"Hang", Kind::Method, {}, stoppedSoon).status, static_cast<long>(E_ABORT));
    CHECK(run, elapsedMs(started) < 1000);
    CHECK(run, s.link().takeFault() == ComFault::None); // a stop is no fault
    ComCall quit;
    quit.target = app;
    quit.member = L"Quit";
    const auto ending = Clock::now();
    s.link().end({quit}, ComBoundedWait);
    CHECK(run, elapsedMs(ending) < 1000);
    CHECK(run, processEnded(pid, 3000));
    // The call the stop left behind fails once the server is gone; then the link lets go of its objects.
    CHECK(run, ComBoundedWait([&] { return s.link().objectsHeld() == 0; }, 3000) == ComWaitResult::Done);
}

// A stop while the server is still starting: the wait ends at once, and so does the end of the run; the application
// made after all is let go of when it comes.
void testStopDuringStart(TestRun& run) {
    SetEnvironmentVariableW(L"RENDAVOXIL_STANDIN_START_DELAY_MS", L"1500");
    auto link = std::make_unique<ComLink>();
    const auto started = Clock::now();
    const ComOutcome made = link->create(L"Excel.Application", [started](const std::function<bool()>& done, int) {
        for (;;) {
            if (done()) return ComWaitResult::Done;
            if (elapsedMs(started) > 300) return ComWaitResult::Stopped;
        }
    });
    SetEnvironmentVariableW(L"RENDAVOXIL_STANDIN_START_DELAY_MS", nullptr);
    CHECK_EQ(run, made.status, static_cast<long>(E_ABORT));
    CHECK(run, link->takeFault() == ComFault::None);
    const auto ending = Clock::now();
    link->end({}, ComBoundedWait);
    CHECK(run, elapsedMs(ending) < 300);
    link.reset();
    // The server's log: it got its application, which the link's thread let go of once it arrived.
    CHECK(run, ComBoundedWait(
                   [] {
                       for (const std::string& line : logLines())
                           if (line.find(" exit") != std::string::npos) return true;
                       return false;
                   },
                   10000) == ComWaitResult::Done);
    const std::vector<std::string> lines = logLines();
    bool made1 = false, released1 = false;
    for (const std::string& line : lines) {
        made1 = made1 || line.find(" new #1 Application") != std::string::npos;
        released1 = released1 || line.find(" release #1 Application") != std::string::npos;
    }
    CHECK(run, made1 && released1);
}

// A server that ends in the middle of a run: the call fails as a lost link, not as a failed member.
void testServerExits(TestRun& run) {
    Session s(run);
    const ComObjectId app = s.application();
    const ComObjectId book = s.object(s.object(app, L"Workbooks"), L"Add");
    CHECK(run, !s.call(book, L"Crash", Kind::Method).ok());
    CHECK(run, s.link().takeFault() == ComFault::Exited);
    CHECK(run, !s.link().usable());
    const auto ending = Clock::now();
    s.link().end({}, ComBoundedWait);
    CHECK(run, elapsedMs(ending) < 2000);
    CHECK_EQ(run, s.link().objectsHeld(), std::size_t(0));
}

// Two applications, one process each; calls on objects of the one told to quit fail quietly.
void testTwoApplications(TestRun& run) {
    Session s(run);
    const ComObjectId first = s.application();
    const ComObjectId second = s.application();
    const std::vector<unsigned long> pids = s.link().serverProcessIds();
    CHECK(run, pids.size() == 2 && pids[0] != pids[1]);
    const ComObjectId oldSheet = s.newSheet(first);
    CHECK(run, s.call(first, L"Quit", Kind::Method).ok());
    CHECK(run, !s.call(oldSheet, L"Name", Kind::Get).ok());
    CHECK(run, s.link().takeFault() == ComFault::None);
    const ComObjectId sheet = s.newSheet(second);
    CHECK(run, s.get(sheet, L"Name") == text(L"Sheet1"));
    s.link().end({}, ComBoundedWait);
    CHECK(run, pids.size() == 2 && processEnded(pids[0], 5000) && processEnded(pids[1], 5000));
    if (pids.size() == 2) {
        CHECK(run, recordOf(pids[0]).quit);
        CHECK(run, recordOf(pids[0]).unreleased.empty());
        CHECK(run, recordOf(pids[1]).unreleased.empty()); // let go without Quit: it ends all the same
    }
}

struct Case {
    const char* name;
    void (*run)(TestRun&);
};

constexpr Case kCases[] = {
    {"values", testValues},
    {"unregistered", testUnregistered},
    {"notanswering", testNotAnswering},
    {"stop", testStopWhileSilent},
    {"stopduringstart", testStopDuringStart},
    {"exits", testServerExits},
    {"twoapplications", testTwoApplications},
};

} // namespace

int main(int argc, char** argv) {
    for (const Case& entry : kCases)
        if (argc == 2 && std::strcmp(argv[1], entry.name) == 0) {
            logPath = wintest::temporaryFolder() + L"rvx-standin-" + std::to_wstring(GetCurrentProcessId()) + L".log";
            DeleteFileW(logPath.c_str());
            SetEnvironmentVariableW(L"RENDAVOXIL_STANDIN_LOG", logPath.c_str());
            TestRun run;
            entry.run(run);
            if (run.failures()) {
                std::printf("stand-in log:\n");
                for (const std::string& line : logLines())
                    std::printf("  %s\n", line.c_str());
            }
            std::printf("%s: %s\n", entry.name, run.failures() ? "FAILED" : "passed");
            return run.failures() ? 1 : 0;
        }
    std::printf("usage: %s CASE, one of:", argc > 0 ? argv[0] : "comclienttests");
    for (const Case& entry : kCases)
        std::printf(" %s", entry.name);
    std::printf("\n");
    return 2;
}
