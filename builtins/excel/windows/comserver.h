// The spreadsheet server on Windows: the spreadsheet program itself ("Excel.Application"), reached through COM
// automation by the program's own late-bound client. Member strings as the forms write them become IDispatch
// names, script values VARIANTs; one COM link per run, its objects let go and its application told to quit at
// the run's end.
#pragma once

#include "builtins/excel/automationobject.h"
#include "builtins/excel/windows/comlink.h"

#include <memory>
#include <vector>

class ComNode;

class ComServer : public AutomationServer, public std::enable_shared_from_this<ComServer> {
public:
    struct Options {
        ComLimits limits;
        bool lent = false; // runs lend the application to each other: the end of a run closes its workbooks only
    };
    explicit ComServer(Options options);
    ~ComServer() override;

    // The time limits of the environment: RENDAVOXIL_OFFICE_START_MS and RENDAVOXIL_OFFICE_CALL_MS, as on Linux.
    static ComLimits limitsFromEnvironment();

    std::shared_ptr<AutomationNode> control(const QString& name) override;
    void setWait(AutomationWait wait) override;
    LinkFault takeFault() override;
    void endRun(const std::vector<AutomationObject>& openWorkbooks) override;
    void end() override;

    // For the nodes, on the script thread.
    AutomationResult invoke(ComNode& node, const AutomationRequest& request);

private:
    ComWait comWait() const;
    void dropLink(const std::vector<ComCall>& finalCalls);
    std::vector<ComCall> quitCalls() const;

    Options options_;
    std::shared_ptr<AutomationWait> wait_;
    std::shared_ptr<ComLink> link_;
    std::vector<std::shared_ptr<ComNode>> applications_; // of this link: each told to quit at its end
    LinkFault pending_ = LinkFault::None;                // the fault of a link already dropped
    // The script thread enters the multithreaded apartment at every excelcall, and leaves it as often at the end.
    unsigned long apartmentThread_ = 0;
    int apartmentEntries_ = 0;
};

// One object of the link: its number there; let go of when the last handle on it goes.
class ComNode : public AutomationNode {
public:
    ComNode(std::weak_ptr<ComServer> server, std::weak_ptr<ComLink> link, ComObjectId id)
        : server_(std::move(server)), link_(std::move(link)), id_(id) {}
    ~ComNode() override;
    AutomationResult invoke(const AutomationRequest& request) override;

    ComObjectId id() const { return id_; }
    std::shared_ptr<ComLink> link() const { return link_.lock(); }
    bool quitAsked = false; // an application told to quit

private:
    std::weak_ptr<ComServer> server_;
    std::weak_ptr<ComLink> link_;
    ComObjectId id_;
};
