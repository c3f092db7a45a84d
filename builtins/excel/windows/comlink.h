// The COM apartment of one script run: a thread of the link's own enters the multithreaded apartment, creates
// automation objects by ProgID and makes every call on them (IDispatch::GetIDsOfNames and Invoke), so that the
// script thread only waits, in slices that a stop request or a time limit can end. Plain C++ and Win32.
#pragma once

#include "builtins/excel/windows/comvalue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class ComWaitResult { Done, TimedOut, Stopped };
// done() is polled until it is true (Done), the time runs out (TimedOut) or a stop request ends the wait (Stopped).
using ComWait = std::function<ComWaitResult(const std::function<bool()>& done, int limitMs)>;
// A wait that only its time limit ends.
ComWaitResult ComBoundedWait(const std::function<bool()>& done, int limitMs);

enum class ComFault {
    None,
    NotStarted,   // the object's server did not start within the start limit
    Exited,       // the server ended while the run used it
    NotAnswering, // a call did not come back within the call limit; the server was ended
};

struct ComLimits {
    int startMs = 60000; // creating an object, the start of its server included
    int callMs = 120000; // one call, a workbook's load or save included
    int endMs = 5000;    // each call the end of a run makes; then the server is ended instead
    int graceMs = 50;    // at the end of a run, for a call a stop left behind to come back
};

struct ComCall {
    enum class Kind {
        Method, // DISPATCH_METHOD | DISPATCH_PROPERTYGET: a method, or a property read with arguments
        Get,    // DISPATCH_PROPERTYGET
        Put,    // DISPATCH_PROPERTYPUT, the value as the one argument
    };
    ComObjectId target = 0;
    std::wstring member;
    Kind kind = Kind::Method;
    std::vector<ComValue> arguments; // in the order the member takes them
};

struct ComOutcome {
    long status = 0; // the HRESULT: of GetIDsOfNames when the name is unknown, else of Invoke
    ComValue value;
    bool ok() const { return status >= 0; }
};

class ComLink {
public:
    explicit ComLink(ComLimits limits = ComLimits());
    ~ComLink(); // end() with no calls of its own, if it was not called
    ComLink(const ComLink&) = delete;
    ComLink& operator=(const ComLink&) = delete;

    const ComLimits& limits() const { return limits_; }

    // CLSIDFromProgID, then CoCreateInstance of an in-process or local server, asking for IDispatch. The value is
    // the object; the status says why there is none: REGDB_E_CLASSNOTREG or CO_E_CLASSSTRING when nothing is
    // registered under the name, E_ABORT when the wait ended first. The server's process, when the object names
    // its window (Hwnd), is remembered: it is ended should one of its calls outlast the call limit.
    ComOutcome create(const std::wstring& progId, const ComWait& wait);

    // One call. A method named Set<Property> that the object does not know, given one argument, puts the property
    // (a setter written the way of typed bindings: "SetVisible"). A call the server rejects while it is busy is
    // tried again until the call limit. E_ABORT when the link is no longer used (lost, ended, or a stop left a
    // call behind).
    ComOutcome invoke(const ComCall& call, const ComWait& wait);

    // The link lets go of an object (IUnknown::Release on the link's thread), without waiting.
    void release(ComObjectId id);

    bool usable() const;
    // The fault since the last look, then None.
    ComFault takeFault();

    // The end of a run: the final calls made in order (their failures ignored), every object the link still holds
    // released, the apartment left and the thread ended. Waits for that with the end limit, or only the grace time
    // when a call left behind still runs; then every server the link knows is ended and the thread left to
    // finish on its own.
    void end(const std::vector<ComCall>& finalCalls, const ComWait& wait);

    // What the link holds now, for tests: objects not yet released, and the server processes it knows.
    std::size_t objectsHeld() const;
    std::vector<unsigned long> serverProcessIds() const;

private:
    struct Core;
    ComLimits limits_;
    std::shared_ptr<Core> core_;
};
