#include "excelstate.h"

#include <algorithm>

namespace {
// At the end of a run an office that does not answer is ended after this long, instead of holding up the end.
constexpr int kEndOfRunCallMs = 5000;
} // namespace

const char* const kExcelCallFailedText = " excel调用失败";
const char* const kNoApplicationText = " excel调用失败,excelcall未执行";
const char* const kOfficeExitedText = " excel调用失败,表格程序已退出";
const char* const kOfficeNotAnsweringText = " excel调用失败,表格程序无响应";

AutomationServer* ExcelState::server(RunContext& context) {
    if (!server_ && makeServer) {
        server_ = makeServer();
        if (server_)
            server_->setWait([&context](const std::function<bool()>& done, int timeoutMs) {
                return context.waitUntil(done, timeoutMs);
            });
    }
    return server_.get();
}

bool ExcelState::reportFault(RunContext& context, const QString& term) {
    if (!server_) return false;
    const LinkFault fault = server_->takeFault();
    if (fault == LinkFault::None) return false;
    application = AutomationObject();
    workbooks = AutomationObject();
    if (context.stopRequested()) return true; // a stop cut the call short: no error to show
    const char* text = fault == LinkFault::NotAnswering ? kOfficeNotAnsweringText
                       : fault == LinkFault::Exited     ? kOfficeExitedText
                                                        : kExcelCallFailedText;
    context.ReportLineError(term + QString::fromUtf8(text));
    return true;
}

void ExcelState::endRun(RunContext&) {
    // The run's stop flags are down: only time limits end the waits of a server lent across runs, which
    // closes its workbooks; any other ends its office at once.
    if (server_)
        server_->setWait([](const std::function<bool()>& done, int timeoutMs) {
            return BoundedWait(done, std::min(timeoutMs, kEndOfRunCallMs));
        });
    const std::vector<AutomationObject> open(workbookSlots.begin(), workbookSlots.end());
    workbookSlots = {};
    application = AutomationObject();
    workbooks = AutomationObject();
    if (server_) server_->endRun(open);
    server_.reset();
}

QString WithApplication(RunContext& context, const QString& term, const std::function<QString(ExcelState&)>& form) {
    ExcelState& state = context.extension<ExcelState>();
    if (state.application.isNull()) {
        context.ReportLineError(term + QString::fromUtf8(kNoApplicationText));
        return QStringLiteral("0");
    }
    const QString value = form(state);
    state.reportFault(context, term);
    return value;
}

int SlotOf(const QString& term) {
    return term.size() > 2 ? qBound(0, term.at(2).digitValue() - 1, 2) : 0;
}
