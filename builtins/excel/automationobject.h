// The automation object layer: objects of a spreadsheet application reached by member strings (methods,
// properties, sub-objects), as the spreadsheet forms call them; a server behind it supplies the objects.
#pragma once

#include "runtime/runcontext.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

// How the script thread waits for a server's answer: done() is polled until it is true (Done), the time
// runs out (TimedOut) or a stop request ends the wait (Stopped).
using AutomationWait = std::function<WaitResult(const std::function<bool()>& done, int timeoutMs)>;

// A wait that only a time limit ends: for the end of a run, when the run's stop flags are already down.
WaitResult BoundedWait(const std::function<bool()>& done, int timeoutMs);

struct AutomationRequest {
    enum Kind { Call, SubObject, Get, Set };
    Kind kind = Call;
    QByteArray member; // as the caller wrote it: "Cells(int,int)", "SetVisible (bool Visible)", "Value"
    QVariantList arguments;
};

class AutomationNode;
class AutomationObject;

struct AutomationResult {
    bool ok = false;
    QVariant value;                         // a call's result or a property's value
    std::shared_ptr<AutomationNode> object; // a sub-object
};

// One object of a server. invoke() may be called from the script thread only.
class AutomationNode : public std::enable_shared_from_this<AutomationNode> {
public:
    virtual ~AutomationNode() = default;
    virtual AutomationResult invoke(const AutomationRequest& request) = 0;
};

// What went wrong with the link to a server since it was last asked.
enum class LinkFault {
    None,
    NotStarted,   // the server could not be started or reached in its time limit
    Exited,       // the server process ended while it was in use
    NotAnswering, // a call did not come back within its time limit; the server was ended
};

// A server of automation objects for one run: it makes the application objects, lends them its waits,
// and ends whatever it started when the run ends.
class AutomationServer {
public:
    virtual ~AutomationServer() = default;
    // The object behind a control name ("Excel.Application"); nullptr for names the server does not know.
    virtual std::shared_ptr<AutomationNode> control(const QString& name) = 0;
    virtual void setWait(AutomationWait wait) = 0;
    virtual LinkFault takeFault() = 0;
    // End of a run: the workbooks still in the slots (first to third) are closed without saving and the application
    // quits, or the server process ends at once, its documents unsaved, to the same effect. A server lent across
    // runs closes the workbooks without saving and keeps its process.
    virtual void endRun(const std::vector<AutomationObject>& openWorkbooks) = 0;
    // Ends the server process whatever it was made for.
    virtual void end() = 0;
};

// The server built into this program; nullptr when the program was built without one. A server lent across
// runs (to the cases of a test, the rounds of a benchmark) keeps its process when a run ends.
std::shared_ptr<AutomationServer> CreateAutomationServer(bool lentAcrossRuns = false);
bool AutomationServerBuilt();

// A value-like handle on one object of a server (or on nothing), with the calls of the forms.
class AutomationObject {
public:
    AutomationObject() = default;
    explicit AutomationObject(std::shared_ptr<AutomationNode> node) : node_(std::move(node)) {}

    bool isNull() const { return !node_; }
    const std::shared_ptr<AutomationNode>& node() const { return node_; }

    // Becomes the server's object of that name; false (and null) when the server has none.
    bool setControl(AutomationServer& server, const QString& name);
    QVariant dynamicCall(const QByteArray& member, const QVariantList& arguments = {}) const;
    AutomationObject querySubObject(const QByteArray& member, const QVariantList& arguments = {}) const;
    QVariant property(const QByteArray& name) const;
    bool setProperty(const QByteArray& name, const QVariant& value) const;

    // The object as a script value (kept in variant variables, passed as a method argument).
    QVariant asVariant() const;
    // The object a script value holds; null for any other value.
    static AutomationObject fromVariant(const QVariant& value);

private:
    std::shared_ptr<AutomationNode> node_;
};

Q_DECLARE_METATYPE(AutomationObject)
