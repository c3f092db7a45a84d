// The spreadsheet server on LibreOffice Calc: one office per run, started by the application object in
// the mode excelcall asks for, ended by Quit and at the end of the run.
#pragma once

#include "builtins/excel/automationobject.h"
#include "builtins/excel/libreoffice/officelink.h"

#include <memory>

class CalcServer : public AutomationServer, public std::enable_shared_from_this<CalcServer> {
public:
    struct Options {
        OfficeOptions office;    // visible is set by the application object
        bool keepOffice = false; // runs lend the office to each other: the end of a run closes its workbooks only
    };
    explicit CalcServer(Options options);
    ~CalcServer() override;

    // The options of the environment: RENDAVOXIL_OFFICE (the office binary), RENDAVOXIL_OFFICE_START_MS
    // and RENDAVOXIL_OFFICE_CALL_MS (time limits).
    static Options optionsFromEnvironment();

    std::shared_ptr<AutomationNode> control(const QString& name) override;
    void setWait(AutomationWait wait) override;
    LinkFault takeFault() override;
    void endRun(const std::vector<AutomationObject>& openWorkbooks) override;
    void end() override;

    // For the application object, on the script thread.
    // The running office, or a new one in the given mode; nullptr when none could be started.
    std::shared_ptr<OfficeLink> office(bool visible);
    std::shared_ptr<OfficeLink> runningOffice() const { return link_; }
    LinkHandle handle() const { return {link_, wait_}; }
    const AutomationWait& wait() const { return *wait_; }
    // Quit: the workbooks closed without saving and the office ended (or, lent, only the workbooks closed).
    void quit();

private:
    void dropLink();

    Options options_;
    std::shared_ptr<AutomationWait> wait_;
    std::shared_ptr<OfficeLink> link_;
    LinkFault pending_ = LinkFault::None; // the fault of a link already dropped
};
