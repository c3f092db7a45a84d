// One office process and the connection to it. A thread of the link's own makes every call into the office,
// so the script thread only waits, in short slices that a stop request or a time limit can end.
#pragma once

#include "builtins/excel/automationobject.h"

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct OfficeOptions {
    QString program;          // the office's own binary, soffice.bin
    bool visible = false;     // windows on the desktop, or headless
    int startLimitMs = 60000; // from the start to an accepted connection
    int callLimitMs = 120000; // one call, a load or a save included
};

// A workbook opened or added through the link, with what its next save needs.
struct OfficeWorkbook {
    css::uno::Reference<css::lang::XComponent> document;
    QString password;                                 // set by the script: the next save encrypts with it
    css::uno::Reference<css::uno::XInterface> sheets; // its sheet collection, once asked for
};

// What the link's thread keeps of the office: reached only from work run through OfficeLink::run.
struct OfficeDesk {
    css::uno::Reference<css::uno::XComponentContext> context;
    css::uno::Reference<css::frame::XDesktop2> desktop;
    std::vector<OfficeWorkbook> workbooks;             // in the order they were opened or added
    css::uno::Reference<css::lang::XComponent> active; // the active workbook
    bool shown = false;                                // the application's Visible

    OfficeWorkbook* workbook(const css::uno::Reference<css::lang::XComponent>& document);
    void forget(const css::uno::Reference<css::lang::XComponent>& document); // closed: no longer listed
    void closeAll(); // every listed workbook closed without saving
};

class OfficeLink {
public:
    explicit OfficeLink(OfficeOptions options);
    ~OfficeLink(); // ends the office without waiting for it
    OfficeLink(const OfficeLink&) = delete;
    OfficeLink& operator=(const OfficeLink&) = delete;

    const OfficeOptions& options() const { return options_; }

    // Starts the office and connects to it within the start limit. False when that failed (the fault is
    // NotStarted) or a stop request ended the wait.
    bool start(const AutomationWait& wait);

    enum class Outcome { Done, Stopped, Lost };
    // Runs work on the link's thread and waits for it. Exceptions from the office end the work (a failed
    // call); a call that outlasts the call limit ends the office (NotAnswering) and counts as Lost.
    Outcome run(std::function<void(OfficeDesk&)> work, const AutomationWait& wait);

    // Connected, and the office neither lost nor ended.
    bool usable() const;
    // The fault since the last look, then None.
    LinkFault takeFault();

    // Ends the office: its documents closed without saving, the desktop told to end, then the process
    // killed if it lingers; the thread stops.
    void end(const AutomationWait& wait);
    // Ends the office at once, without a word to it (its documents are lost unsaved), and stops the thread.
    void kill();

private:
    struct Core;
    OfficeOptions options_;
    std::shared_ptr<Core> core_;
};

// What every object of one office needs: its link, and the server's current way of waiting.
struct LinkHandle {
    std::weak_ptr<OfficeLink> link;
    std::shared_ptr<AutomationWait> wait;
};
