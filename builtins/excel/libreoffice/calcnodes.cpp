#include "calcnodes.h"

#include "builtins/excel/libreoffice/unovalues.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <vector>

using namespace css;

AutomationResult CalcNode::invoke(const AutomationRequest& request) {
    const std::shared_ptr<OfficeLink> link = handle_.link.lock();
    if (!link || !handle_.wait) return {};
    // Written by the link's thread; read only when the work is known to be done.
    auto result = std::make_shared<AutomationResult>();
    auto self = std::static_pointer_cast<CalcNode>(shared_from_this());
    const AutomationRequest::Kind kind = request.kind;
    const QByteArray name = MemberName(request.member);
    const QVariantList arguments = request.arguments;
    const auto outcome = link->run([self, result, kind, name, arguments](
                                       OfficeDesk& desk) { *result = self->perform(desk, kind, name, arguments); },
                                   *handle_.wait);
    return outcome == OfficeLink::Outcome::Done ? *result : AutomationResult();
}

namespace {

// Whether the office's start window shows: a frame whose controller has no document.
bool startWindowShows(const OfficeDesk& desk) {
    const uno::Reference<container::XIndexAccess> frames(desk.desktop->getFrames(), uno::UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < frames->getCount(); ++i) {
        const uno::Reference<frame::XFrame> frame(frames->getByIndex(i), uno::UNO_QUERY);
        const uno::Reference<frame::XController> controller = frame.is() ? frame->getController() : nullptr;
        if (controller.is() && !controller->getModel().is()) return true;
    }
    return false;
}

// Loads a document the way the application shows its workbooks: hidden unless it is visible; a visible one
// takes the start window's place while that shows, and otherwise a window of its own ("_default" would
// also take the place of an untouched new workbook, closing it).
uno::Reference<lang::XComponent> load(OfficeDesk& desk, const OUString& url,
                                      std::vector<beans::PropertyValue> properties) {
    properties.push_back(Named("Hidden", uno::Any(!desk.shown)));
    const bool intoStartWindow = desk.shown && startWindowShows(desk);
    uno::Reference<frame::XComponentLoader> loader(desk.desktop, uno::UNO_QUERY_THROW);
    uno::Reference<lang::XComponent> document = loader->loadComponentFromURL(
        url, OUString::createFromAscii(intoStartWindow ? "_default" : "_blank"), 0, PropertySequence(properties));
    if (!document.is()) return document;
    if (!uno::Reference<sheet::XSpreadsheetDocument>(document, uno::UNO_QUERY).is()) {
        // Not a workbook (a text document, say): Excel would not open it either.
        uno::Reference<util::XCloseable>(document, uno::UNO_QUERY_THROW)->close(true);
        return nullptr;
    }
    desk.workbooks.push_back({document, QString()});
    desk.active = document;
    return document;
}

} // namespace

AutomationResult WorkbooksNode::perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                                        const QVariantList& arguments) {
    if (kind == AutomationRequest::Call && name == "add") {
        return load(desk, OUString("private:factory/scalc"), {}).is() ? Succeeded() : AutomationResult();
    }
    if (kind == AutomationRequest::SubObject && name == "open" && !arguments.isEmpty()) {
        // Open(path, update links, read-only, format, password, write-reservation password, ignore the
        // read-only recommendation): the links are not updated unless asked, macros never run.
        std::vector<beans::PropertyValue> properties;
        double updateLinks = 0;
        const bool update = arguments.size() > 1 && NumberOf(arguments[1], updateLinks) && updateLinks != 0;
        properties.push_back(Named("UpdateDocMode", uno::Any(update ? document::UpdateDocMode::FULL_UPDATE
                                                                    : document::UpdateDocMode::NO_UPDATE)));
        properties.push_back(Named("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)));
        bool readOnly = false;
        if (arguments.size() > 2 && TruthOf(arguments[2], readOnly) && readOnly)
            properties.push_back(Named("ReadOnly", uno::Any(true)));
        if (arguments.size() > 4 && !arguments[4].toString().isEmpty())
            properties.push_back(Named("Password", uno::Any(ToOUString(arguments[4].toString()))));
        const uno::Reference<lang::XComponent> document = load(desk, FileUrl(arguments[0].toString()), properties);
        if (!document.is()) return {};
        return object<WorkbookNode>(document);
    }
    if (kind == AutomationRequest::Get && name == "count") return Succeeded(static_cast<int>(desk.workbooks.size()));
    if (kind == AutomationRequest::SubObject && name == "item" && arguments.size() == 1) {
        const int index = arguments[0].toInt();
        if (index < 1 || index > static_cast<int>(desk.workbooks.size())) return {};
        return object<WorkbookNode>(desk.workbooks[static_cast<size_t>(index - 1)].document);
    }
    if (kind == AutomationRequest::Call && name == "close") {
        desk.closeAll();
        return Succeeded();
    }
    return {};
}

AutomationResult LinesNode::perform(OfficeDesk&, AutomationRequest::Kind kind, const QByteArray& name,
                                    const QVariantList&) {
    if (kind == AutomationRequest::Get && name == "count") return Succeeded(static_cast<int>(count_));
    return {};
}
