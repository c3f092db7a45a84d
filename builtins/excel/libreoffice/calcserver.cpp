/*
 * Serves Excel's application object from a LibreOffice process. The server makes the application
 * object, and that object asks the server for an office only when a request needs one; further
 * objects get a handle to the current link and then talk to it directly. Work on the office's
 * documents runs on the link's thread, while the server's own fields belong to the script thread.
 * A link that can no longer be used is dropped, its fault is kept until takeFault collects it, and
 * the next request for an office starts a new one.
 */
#include "calcserver.h"

#include "builtins/excel/libreoffice/calcnodes.h"
#include "builtins/excel/libreoffice/unovalues.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>

#include <QMap>

using namespace css;

namespace {

// Unset, non-numeric, zero and negative values all give the fallback: "20000" yields 20000, "0" or
// "abc" the fallback.
int environmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Shows or hides the windows of the workbooks (a headless office has none to show).
void showWorkbooks(OfficeDesk& desk, bool shown) {
    // Set before the loop because workbooks loaded later read this flag to decide whether they
    // open hidden.
    desk.shown = shown;
    for (const OfficeWorkbook& workbook : desk.workbooks) {
        const uno::Reference<frame::XModel> model(workbook.document, uno::UNO_QUERY_THROW);
        model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(shown);
    }
}

// The application object: its office is started by SetVisible (in the mode asked for) or by the first call
// that needs one (headless); its own settings are kept here.
class ApplicationNode : public AutomationNode {
public:
    // Holds the server strongly, so the server lives at least as long as its application object.
    explicit ApplicationNode(std::shared_ptr<CalcServer> server) : server_(std::move(server)) {}

    AutomationResult invoke(const AutomationRequest& request) override {
        using K = AutomationRequest;
        const QByteArray name = MemberName(request.member);
        const QVariantList& arguments = request.arguments;
        bool truth = false;
        if (request.kind == K::Call && name == "setvisible")
            return !arguments.isEmpty() && TruthOf(arguments[0], truth) && show(truth) ? Succeeded()
                                                                                       : AutomationResult();
        if (request.kind == K::Call && name == "quit") {
            server_->quit();
            return Succeeded();
        }
        if (request.kind == K::Set && name == "visible")
            return arguments.size() == 1 && TruthOf(arguments[0], truth) && show(truth) ? Succeeded()
                                                                                        : AutomationResult();
        if (request.kind == K::Get && name == "visible") {
            // The result is shared, not a local captured by reference: after a timeout or a stop,
            // run returns while the work may still be executing. With no office running the
            // request fails instead of answering false.
            auto shown = std::make_shared<bool>(false);
            return onOffice([shown](OfficeDesk& desk) { *shown = desk.shown; }) ? Succeeded(*shown)
                                                                                : AutomationResult();
        }
        if (settings_.contains(name)) {
            if (request.kind == K::Get) return Succeeded(settings_.value(name));
            // The value is stored as a plain truth value, so a later Get returns true or false
            // whatever form was given.
            if (request.kind == K::Set && arguments.size() == 1 && TruthOf(arguments[0], truth)) {
                settings_[name] = truth; // the office has no such switch: Excel's setting is kept as given
                return Succeeded();
            }
            return {};
        }
        if (request.kind != K::SubObject) return {};
        if (name == "workbooks") {
            // The office must be up before handle() is called, since the handle takes the link of
            // that moment. An office already running is used in whatever mode it has.
            if (!server_->office(false)) return {};
            return {true, QVariant(), std::make_shared<WorkbooksNode>(server_->handle())};
        }
        if (name == "activeworkbook" || name == "activesheet") {
            auto active = std::make_shared<uno::Reference<lang::XComponent>>();
            if (!onOffice([active](OfficeDesk& desk) { *active = desk.active; }) || !active->is()) return {};
            auto workbook = std::make_shared<WorkbookNode>(server_->handle(), *active);
            if (name == "activeworkbook") return {true, QVariant(), workbook};
            return workbook->invoke({K::SubObject, "ActiveSheet", {}});
        }
        return {};
    }

private:
    // True means the work was run, not that it succeeded: the link swallows exceptions from the
    // office and still reports Done. Work that can throw needs a flag of its own, as in show.
    bool onOffice(std::function<void(OfficeDesk&)> work) {
        const std::shared_ptr<OfficeLink> link = server_->runningOffice();
        return link && link->run(std::move(work), server_->wait()) == OfficeLink::Outcome::Done;
    }

    bool show(bool shown) {
        std::shared_ptr<OfficeLink> link = server_->runningOffice();
        if (link && link->usable() && shown && !link->options().visible) {
            // A headless office shows nothing: while it has no workbook a visible one takes its place;
            // with workbooks open it stays, and the application cannot be shown.
            auto empty = std::make_shared<bool>(false);
            if (!onOffice([empty](OfficeDesk& desk) { *empty = desk.workbooks.empty(); }) || !*empty) return false;
            // Without this, office() below would return the headless link again. Objects made from
            // the old link fail from here on.
            server_->end();
        }
        // The mode counts only if an office is started here; hiding a visible office keeps it and
        // hides its windows.
        link = server_->office(shown);
        if (!link) return false;
        auto done = std::make_shared<bool>(false);
        return onOffice([done, shown](OfficeDesk& desk) {
                   showWorkbooks(desk, shown);
                   *done = true;
               }) &&
               *done;
    }

    std::shared_ptr<CalcServer> server_;
    // Keys must be spelled as MemberName returns them. The values belong to this object, so a new
    // application object starts with all of them true.
    QMap<QByteArray, QVariant> settings_{{"displayalerts", true},    {"screenupdating", true},
                                         {"enableevents", true},     {"interactive", true},
                                         {"asktoupdatelinks", true}, {"displaystatusbar", true}};
};

} // namespace

CalcServer::CalcServer(Options options)
    : options_(std::move(options)), wait_(std::make_shared<AutomationWait>(BoundedWait)) {}

CalcServer::~CalcServer() {
    *wait_ = BoundedWait; // whatever the last run lent is gone by now
    // Ending the office waits through wait_, which is why the wait is replaced first.
    end();
}

CalcServer::Options CalcServer::optionsFromEnvironment() {
    Options options;
    const QString program = qEnvironmentVariable("RENDAVOXIL_OFFICE");
    options.office.program = program.isEmpty() ? QStringLiteral(RENDAVOXIL_OFFICE_DIR "/soffice.bin") : program;
    options.office.startLimitMs = environmentNumber("RENDAVOXIL_OFFICE_START_MS", options.office.startLimitMs);
    options.office.callLimitMs = environmentNumber("RENDAVOXIL_OFFICE_CALL_MS", options.office.callLimitMs);
    return options;
}

// Starts no office. The server must be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<AutomationNode> CalcServer::control(const QString& name) {
    if (name.compare(QLatin1String("Excel.Application"), Qt::CaseInsensitive) != 0) return nullptr;
    return std::make_shared<ApplicationNode>(shared_from_this());
}

// Replaces the content, not the pointer, so handles already given out use the new wait too.
void CalcServer::setWait(AutomationWait wait) {
    *wait_ = std::move(wait);
}

// Each fault is handed out once, the one of a dropped link first. After a call that timed out,
// this returns NotAnswering and drops the link; the next look returns None.
LinkFault CalcServer::takeFault() {
    LinkFault fault = pending_;
    pending_ = LinkFault::None;
    if (fault == LinkFault::None && link_) fault = link_->takeFault();
    // A link lost because the run was stopped has no fault and stays until office() or the end of
    // the run removes it.
    if (link_ && !link_->usable() && fault != LinkFault::None) dropLink(); // the next excelcall starts afresh
    return fault;
}

std::shared_ptr<OfficeLink> CalcServer::office(bool visible) {
    if (link_ && link_->usable()) return link_;
    dropLink();
    OfficeOptions office = options_.office;
    office.visible = visible;
    auto link = std::make_shared<OfficeLink>(office);
    // The link is stored only once connected; a failed one leaves just its fault in pending_ and
    // is destroyed on return.
    if (!link->start(*wait_)) {
        pending_ = link->takeFault();
        return nullptr;
    }
    link_ = link;
    return link_;
}

// Moves the link's fault to pending_ before letting go of it; a fault already waiting there is
// kept.
void CalcServer::dropLink() {
    if (!link_) return;
    const LinkFault fault = link_->takeFault();
    if (pending_ == LinkFault::None) pending_ = fault;
    link_->end(*wait_);
    link_.reset();
}

void CalcServer::quit() {
    if (!link_) return;
    if (options_.keepOffice && link_->usable()) {
        link_->run([](OfficeDesk& desk) { desk.closeAll(); }, *wait_);
        return;
    }
    link_->end(*wait_);
    link_.reset();
}

// A kept office that has become unusable is killed as well, so the next run starts a new one.
void CalcServer::endRun(const std::vector<AutomationObject>&) {
    if (!link_) return;
    if (options_.keepOffice && link_->usable()) {
        link_->run([](OfficeDesk& desk) { desk.closeAll(); }, *wait_);
        return;
    }
    // Its workbooks would be closed without saving, so the office holds nothing to keep: it is killed rather
    // than asked to end, which may take a tenth of a second, or forever when a stop cut a call short.
    link_->kill();
    link_.reset();
}

void CalcServer::end() {
    if (!link_) return;
    link_->end(*wait_);
    link_.reset();
}

std::shared_ptr<AutomationServer> CreateAutomationServer(bool lentAcrossRuns) {
    CalcServer::Options options = CalcServer::optionsFromEnvironment();
    options.keepOffice = lentAcrossRuns;
    return std::make_shared<CalcServer>(options);
}

bool AutomationServerBuilt() {
    return true;
}
