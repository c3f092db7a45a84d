#include "comlink.h"

#include "builtins/excel/callticket.h"
#include "builtins/excel/linkqueue.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

// How long a server that rejected a call because it is busy (a dialog open, a cell being edited) is left alone.
constexpr DWORD kBusyPauseMs = 50;
// After its servers were ended, how long the link's thread gets to let go of its objects.
constexpr int kAfterKillMs = 2000;

// The server's process is gone, or went away during the call.
bool serverGone(HRESULT status) {
    switch (static_cast<unsigned long>(status)) {
    case 0x80010108: // RPC_E_DISCONNECTED
    case 0x80010007: // RPC_E_SERVER_DIED
    case 0x80010012: // RPC_E_SERVER_DIED_DNE
    case 0x800706BA: // RPC_S_SERVER_UNAVAILABLE
    case 0x800706BE: // RPC_S_CALL_FAILED
    case 0x800706BF: // RPC_S_CALL_FAILED_DNE
    case 0x800401FD: // CO_E_OBJNOTCONNECTED
    case 0x80080008: // CO_E_SERVER_STOPPING
        return true;
    default:
        return false;
    }
}

bool serverBusy(HRESULT status) {
    return status == RPC_E_CALL_REJECTED || status == RPC_E_SERVERCALL_RETRYLATER;
}

bool startsWithSet(const std::wstring& name) {
    return name.size() > 3 && (name[0] == L'S' || name[0] == L's') && (name[1] == L'E' || name[1] == L'e') &&
           (name[2] == L'T' || name[2] == L't');
}

bool sameName(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

} // namespace

ComWaitResult ComBoundedWait(const std::function<bool()>& done, int limitMs) {
    return PollUntil(done, limitMs) ? ComWaitResult::Done : ComWaitResult::TimedOut;
}

// Everything the link's thread touches, shared with that thread, so that a thread left behind (in a call to a
// server that never answers) never outlives what it uses.
struct ComLink::Core {
    ComLimits limits;

    std::thread thread;
    LinkQueue queue;
    std::shared_ptr<CallTicket> threadDone = std::make_shared<CallTicket>();

    // The link's thread only.
    struct Entry {
        IDispatch* object = nullptr;
        int server = 0; // the server it came from: the index of the object create() made, or of its parent
        std::map<std::wstring, DISPID> names;
    };
    std::unordered_map<ComObjectId, Entry> objects;
    ComObjectId nextId = 1;
    bool apartment = false;
    std::vector<bool> quitAsked; // by server: told to quit, so that its going away is no fault

    std::atomic<std::size_t> held{0};
    mutable std::mutex serversMutex;
    std::vector<HANDLE> servers; // processes that may be ended, by server
    std::vector<DWORD> serverIds;

    std::atomic<bool> lost{false};       // no further calls: a server ended, or a call was left behind
    std::atomic<bool> leftBehind{false}; // a call no one waits for any more may still run
    std::atomic<bool> ended{false};
    std::atomic<ComFault> fault{ComFault::None};

    explicit Core(ComLimits l) : limits(l) {}

    ~Core() {
        for (HANDLE process : servers)
            if (process) CloseHandle(process);
    }

    void loop() {
        apartment = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        queue.runUntilStopped();
        releaseAll();
        if (apartment) CoUninitialize();
        threadDone->finish();
    }

    void noteFault(ComFault what) {
        ComFault none = ComFault::None;
        fault.compare_exchange_strong(none, what);
    }

    ComObjectId adopt(IDispatch* object, int server) {
        object->AddRef();
        const ComObjectId id = nextId++;
        objects[id].object = object;
        objects[id].server = server;
        ++held;
        return id;
    }

    IDispatch* objectOf(ComObjectId id) const {
        const auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second.object;
    }

    void release(ComObjectId id) {
        const auto it = objects.find(id);
        if (it == objects.end()) return;
        it->second.object->Release();
        objects.erase(it);
        --held;
    }

    void releaseAll() {
        for (auto& entry : objects)
            entry.second.object->Release();
        objects.clear();
        held = 0;
    }

    HRESULT dispidOf(Entry& entry, const std::wstring& name, DISPID& id) {
        const auto known = entry.names.find(name);
        if (known != entry.names.end()) {
            id = known->second;
            return S_OK;
        }
        LPOLESTR names[1] = {const_cast<LPOLESTR>(name.c_str())};
        const HRESULT status = entry.object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (SUCCEEDED(status)) entry.names[name] = id;
        return status;
    }

    // A failure of the transport, not of the member: the server went away. Expected after Quit.
    void noteStatus(int server, HRESULT status) {
        if (!serverGone(status)) return;
        if (server >= 0 && server < static_cast<int>(quitAsked.size()) && quitAsked[server]) return;
        lost = true;
        noteFault(ComFault::Exited);
    }

    // On the link's thread.
    ComOutcome call(const ComCall& request) {
        ComOutcome outcome;
        if (!apartment) {
            outcome.status = CO_E_NOTINITIALIZED;
            return outcome;
        }
        const auto found = objects.find(request.target);
        if (found == objects.end()) {
            outcome.status = E_INVALIDARG;
            return outcome;
        }
        Entry& entry = found->second;
        const int server = entry.server;
        ComCall::Kind kind = request.kind;
        DISPID member = DISPID_UNKNOWN;
        HRESULT status = dispidOf(entry, request.member, member);
        if (status == DISP_E_UNKNOWNNAME && kind == ComCall::Kind::Method && request.arguments.size() == 1 &&
            startsWithSet(request.member) && SUCCEEDED(dispidOf(entry, request.member.substr(3), member))) {
            status = S_OK;
            kind = ComCall::Kind::Put;
        }
        if (FAILED(status)) {
            noteStatus(server, status);
            outcome.status = status;
            return outcome;
        }

        // DISPPARAMS holds the arguments last to first.
        const std::size_t count = request.arguments.size();
        std::vector<VARIANT> arguments(count);
        for (VARIANT& argument : arguments)
            VariantInit(&argument);
        const auto objectOfId = [this](ComObjectId id) { return objectOf(id); };
        for (std::size_t i = 0; i < count; ++i) {
            if (!ToVariant(request.arguments[i], arguments[count - 1 - i], objectOfId)) {
                for (VARIANT& argument : arguments)
                    VariantClear(&argument);
                outcome.status = DISP_E_TYPEMISMATCH;
                return outcome;
            }
        }
        DISPID namedPut = DISPID_PROPERTYPUT;
        DISPPARAMS parameters = {arguments.data(), nullptr, static_cast<UINT>(count), 0};
        WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
        if (kind == ComCall::Kind::Get) flags = DISPATCH_PROPERTYGET;
        if (kind == ComCall::Kind::Put) {
            flags = DISPATCH_PROPERTYPUT;
            parameters.rgdispidNamedArgs = &namedPut;
            parameters.cNamedArgs = 1;
        }

        VARIANT result;
        VariantInit(&result);
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            EXCEPINFO exception = {};
            UINT wrongArgument = 0;
            status = entry.object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                          kind == ComCall::Kind::Put ? nullptr : &result, &exception, &wrongArgument);
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
            if (!serverBusy(status) || leftBehind) break;
            if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(limits.callMs)) break;
            Sleep(kBusyPauseMs);
        }
        for (VARIANT& argument : arguments)
            VariantClear(&argument);
        if (SUCCEEDED(status))
            outcome.value = FromVariant(result, [this, server](IDispatch* object) { return adopt(object, server); });
        VariantClear(&result);
        if (SUCCEEDED(status) && kind == ComCall::Kind::Method && sameName(request.member, L"Quit") &&
            server < static_cast<int>(quitAsked.size()))
            quitAsked[server] = true;
        noteStatus(server, status);
        outcome.status = status;
        return outcome;
    }

    // On the link's thread: the process behind a new object, from the window it names, so that it can be ended.
    void rememberServer(IDispatch* object) {
        HANDLE process = nullptr;
        DWORD processId = 0;
        DISPID member = DISPID_UNKNOWN;
        LPOLESTR names[1] = {const_cast<LPOLESTR>(L"Hwnd")};
        if (SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member))) {
            VARIANT window;
            VariantInit(&window);
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            if (SUCCEEDED(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &window,
                                         nullptr, nullptr)) &&
                SUCCEEDED(VariantChangeType(&window, &window, 0, VT_I8))) {
                const HWND handle = reinterpret_cast<HWND>(static_cast<INT_PTR>(window.llVal));
                if (handle && GetWindowThreadProcessId(handle, &processId) && processId != GetCurrentProcessId())
                    process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
            }
            VariantClear(&window);
        }
        std::lock_guard<std::mutex> lock(serversMutex);
        servers.push_back(process);
        serverIds.push_back(process ? processId : 0);
    }

    // True when a server process was there to end.
    bool killServers() {
        std::lock_guard<std::mutex> lock(serversMutex);
        bool any = false;
        for (HANDLE process : servers)
            if (process) any = TerminateProcess(process, 1) || any;
        return any;
    }

    // Waits for a ticket as a call does: when the time limit ends the wait, the fault is noted and the servers
    // the link knows are ended; when a stop ends it, the call is left behind. Either way the link is not used again.
    ComWaitResult await(const std::shared_ptr<CallTicket>& ticket, const ComWait& wait, int limitMs,
                        ComFault onTimeout) {
        const ComWaitResult result = wait([&] { return ticket->waitFor(kTicketLook); }, limitMs);
        if (result == ComWaitResult::Done) return result;
        leftBehind = true;
        lost = true;
        if (result == ComWaitResult::TimedOut) {
            noteFault(onTimeout);
            killServers();
        }
        return result;
    }
};

ComLink::ComLink(ComLimits limits) : limits_(limits), core_(std::make_shared<Core>(limits)) {
    const std::shared_ptr<Core> core = core_;
    core->thread = std::thread([core] { core->loop(); });
}

ComLink::~ComLink() {
    end({}, ComBoundedWait);
}

ComOutcome ComLink::create(const std::wstring& progId, const ComWait& wait) {
    const std::shared_ptr<Core> core = core_;
    auto outcome = std::make_shared<ComOutcome>();
    outcome->status = E_ABORT;
    if (core->lost || core->ended) return *outcome;
    const std::shared_ptr<CallTicket> ticket = core->queue.post([core, progId, outcome] {
        if (!core->apartment) {
            outcome->status = CO_E_NOTINITIALIZED;
            return;
        }
        CLSID classId;
        HRESULT status = CLSIDFromProgID(progId.c_str(), &classId);
        IDispatch* object = nullptr;
        if (SUCCEEDED(status))
            status = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                      reinterpret_cast<void**>(&object));
        if (FAILED(status) || !object) {
            outcome->status = FAILED(status) ? status : E_NOINTERFACE;
            return;
        }
        const int server = static_cast<int>(core->quitAsked.size());
        core->quitAsked.push_back(false);
        core->rememberServer(object);
        outcome->value = ComValue::ofObject(core->adopt(object, server));
        object->Release(); // the link's own reference stays
        outcome->status = S_OK;
    });
    if (core->await(ticket, wait, limits_.startMs, ComFault::NotStarted) != ComWaitResult::Done) {
        // An object the thread makes after all is let go with the rest at the end.
        ComOutcome late;
        late.status = E_ABORT;
        return late;
    }
    return *outcome;
}

ComOutcome ComLink::invoke(const ComCall& call, const ComWait& wait) {
    const std::shared_ptr<Core> core = core_;
    if (core->lost || core->ended) {
        ComOutcome refused;
        refused.status = E_ABORT;
        return refused;
    }
    auto outcome = std::make_shared<ComOutcome>();
    outcome->status = E_ABORT;
    const std::shared_ptr<CallTicket> ticket = core->queue.post([core, call, outcome] { *outcome = core->call(call); });
    if (core->await(ticket, wait, limits_.callMs, ComFault::NotAnswering) != ComWaitResult::Done) {
        ComOutcome late;
        late.status = E_ABORT;
        return late;
    }
    return *outcome;
}

void ComLink::release(ComObjectId id) {
    const std::shared_ptr<Core> core = core_;
    core->queue.post([core, id] { core->release(id); });
}

bool ComLink::usable() const {
    return !core_->lost && !core_->ended;
}

ComFault ComLink::takeFault() {
    return core_->fault.exchange(ComFault::None);
}

void ComLink::end(const std::vector<ComCall>& finalCalls, const ComWait& wait) {
    const std::shared_ptr<Core> core = core_;
    if (core->ended.exchange(true)) return;
    bool stuck = false;  // a final call did not come back
    bool killed = false; // a server process was ended: the call under way returns soon
    // A call a stop left behind gets the grace time to come back; one that never returned before is not waited for.
    int limit = core->leftBehind ? limits_.graceMs : limits_.endMs;
    const bool serverLost = core->fault.load() == ComFault::Exited || core->fault.load() == ComFault::NotAnswering;
    for (const ComCall& call : finalCalls) {
        if (serverLost) break;
        const std::shared_ptr<CallTicket> ticket = core->queue.post([core, call] { core->call(call); });
        if (wait([&] { return ticket->waitFor(kTicketLook); }, limit) != ComWaitResult::Done) {
            core->leftBehind = true;
            killed = core->killServers();
            stuck = true;
            break;
        }
        limit = limits_.endMs;
    }
    core->queue.stop();
    if (!stuck && wait([&] { return core->threadDone->waitFor(kTicketLook); }, limit) != ComWaitResult::Done) {
        core->leftBehind = true;
        killed = core->killServers();
    }
    // Without a server ended (an object still being created, a server whose process is not known) the thread is
    // not waited for.
    if (killed) wait([&] { return core->threadDone->waitFor(kTicketLook); }, kAfterKillMs);
    if (core->thread.joinable()) {
        if (core->threadDone->waitFor(std::chrono::milliseconds(0)))
            core->thread.join();
        else
            core->thread.detach(); // it lets go of its objects when its call returns, if ever
    }
}

std::size_t ComLink::objectsHeld() const {
    return core_->held;
}

std::vector<unsigned long> ComLink::serverProcessIds() const {
    std::lock_guard<std::mutex> lock(core_->serversMutex);
    return std::vector<unsigned long>(core_->serverIds.begin(), core_->serverIds.end());
}
