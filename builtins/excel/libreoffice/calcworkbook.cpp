// A workbook, its sheets and one sheet, on the office's document, sheet collection and sheet.
#include "calcnodes.h"

#include "builtins/excel/libreoffice/unovalues.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <QFileInfo>
#include <algorithm>
#include <vector>

using namespace css;

namespace {

// The filter the document was loaded or last saved with; empty for a new one.
OUString currentFilter(const uno::Reference<lang::XComponent>& document) {
    // The model's arguments describe how the document was loaded or stored. Without a FilterName
    // among them the string stays empty, which saveAs() reads as a workbook that has no format
    // yet.
    const uno::Sequence<beans::PropertyValue> arguments =
        uno::Reference<frame::XModel>(document, uno::UNO_QUERY_THROW)->getArgs();
    OUString filter;
    for (const beans::PropertyValue& argument : arguments)
        if (argument.Name == "FilterName") argument.Value >>= filter;
    return filter;
}

QString passwordOf(OfficeDesk& desk, const uno::Reference<lang::XComponent>& document) {
    // The password is the one noted on the desk, not one asked of the document. A document the
    // desk does not know gives an empty string, which the callers treat as no password.
    const OfficeWorkbook* workbook = desk.workbook(document);
    return workbook ? workbook->password : QString();
}

// A password is never dropped on the way: a format that cannot carry one is not written at all.
std::vector<beans::PropertyValue> saveProperties(const OUString& filter, bool encrypts, const QString& password) {
    // Thrown before any property is built, so the save ends here and the target file is left
    // untouched.
    if (!password.isEmpty() && !encrypts) throw uno::RuntimeException("this format cannot carry a password");
    std::vector<beans::PropertyValue> properties{Named("FilterName", uno::Any(filter)),
                                                 Named("Overwrite", uno::Any(true))};
    if (filter == "Text - txt - csv (StarCalc)") // comma, quote, UTF-8, from the first line
        properties.push_back(Named("FilterOptions", uno::Any(OUString("44,34,76,1"))));
    if (!password.isEmpty()) properties.push_back(Named("Password", uno::Any(ToOUString(password))));
    return properties;
}

void save(OfficeDesk& desk, const uno::Reference<lang::XComponent>& document) {
    uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
    // A new workbook has no location until SaveAs gives it one, so Save fails for it just as it
    // does for a read-only one.
    if (!storable->hasLocation() || storable->isReadonly()) throw uno::RuntimeException("no place to save to");
    const QString password = passwordOf(desk, document);
    // Without a password store() writes back to the same place in the same format. With one, the
    // password has to be passed along as a property, so the document is stored over its own
    // location with its current filter named explicitly.
    if (password.isEmpty()) {
        storable->store();
        return;
    }
    const OUString filter = currentFilter(document);
    storable->storeAsURL(storable->getLocation(),
                         PropertySequence(saveProperties(filter, FilterEncrypts(filter), password)));
}

void saveAs(OfficeDesk& desk, const uno::Reference<lang::XComponent>& document, const QString& path) {
    const SaveFilter byExtension = FilterForPath(path);
    OUString filter = byExtension.name;
    bool encrypts = byExtension.encrypts;
    if (filter.isEmpty()) { // no extension of its own: the workbook's own format, xlsx for a new one
        filter = currentFilter(document);
        if (filter.isEmpty()) filter = "Calc MS Excel 2007 XML";
        encrypts = FilterEncrypts(filter);
    }
    const auto properties = PropertySequence(saveProperties(filter, encrypts, passwordOf(desk, document)));
    uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
    // storeToURL() writes a copy and leaves the document's location as it was, while storeAsURL()
    // makes the path its new location. After an export-only format, a later Save therefore still
    // goes to the earlier file.
    if (byExtension.exportOnly)
        storable->storeToURL(FileUrl(path), properties);
    else
        storable->storeAsURL(FileUrl(path), properties);
}

uno::Reference<sheet::XSpreadsheetView> viewOf(const uno::Reference<lang::XComponent>& document) {
    const uno::Reference<frame::XModel> model(document, uno::UNO_QUERY_THROW);
    // A plain query, not a throwing one: a controller that is no spreadsheet view gives an empty
    // reference, and the callers test it with is().
    return uno::Reference<sheet::XSpreadsheetView>(model->getCurrentController(), uno::UNO_QUERY);
}

// The workbook's sheet collection; kept with the workbook, as every sheet form asks for it.
uno::Reference<container::XIndexAccess> sheetsOf(OfficeDesk& desk, const uno::Reference<lang::XComponent>& document) {
    // A document that is no longer on the desk still gets its collection, but it is fetched anew
    // each time because there is no entry to keep it in. The kept reference is the live
    // collection, so its count follows sheets added or removed later.
    OfficeWorkbook* workbook = desk.workbook(document);
    if (workbook && workbook->sheets.is())
        return uno::Reference<container::XIndexAccess>(workbook->sheets, uno::UNO_QUERY_THROW);
    const uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(document, uno::UNO_QUERY_THROW);
    const uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
    if (workbook) workbook->sheets = sheets;
    return sheets;
}

OUString nameOf(const uno::Reference<sheet::XSpreadsheet>& sheet) {
    return uno::Reference<container::XNamed>(sheet, uno::UNO_QUERY_THROW)->getName();
}

// The 0-based place of the sheet in its workbook; -1 when it is gone.
sal_Int32 indexOf(const uno::Reference<container::XIndexAccess>& sheets, const OUString& name) {
    // The name serves as the sheet's identity, since no two sheets of a workbook share one. Each
    // turn makes several calls into the office, so the cost grows with the number of sheets.
    for (sal_Int32 i = 0; i < sheets->getCount(); ++i) {
        uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(i), uno::UNO_QUERY);
        if (sheet.is() && nameOf(sheet) == name) return i;
    }
    return -1;
}

// A name no sheet has yet: the first free number from first on between prefix and suffix ("Sheet4",
// "Data (2)").
OUString freeName(const uno::Reference<sheet::XSpreadsheets>& sheets, const QString& prefix, int first,
                  const QString& suffix = QString()) {
    // Ends because a workbook has a finite number of sheets. With prefix "Sheet" and first 4, a
    // workbook that already has Sheet4 gets Sheet5.
    for (int n = first;; ++n) {
        const OUString name = ToOUString(prefix + QString::number(n) + suffix);
        if (!sheets->hasByName(name)) return name;
    }
}

uno::Reference<sheet::XSpreadsheet> activeSheet(const uno::Reference<lang::XComponent>& document) {
    const uno::Reference<sheet::XSpreadsheetView> view = viewOf(document);
    return view.is() ? view->getActiveSheet() : uno::Reference<sheet::XSpreadsheet>();
}

// Where a sheet goes for Excel's (Before, After) pair of sheet arguments; -1 when neither is given.
template <class Node>
sal_Int32 placeFor(const Node& node, const uno::Reference<container::XIndexAccess>& sheets,
                   const uno::Reference<lang::XComponent>& document, const QVariantList& arguments) {
    // Position 0 is Before and position 1 is After; an argument that is no sheet is skipped, so
    // Before can be left empty to reach After. If both are sheets, Before wins.
    for (int i = 0; i < 2 && i < arguments.size(); ++i) {
        const auto other = node.template sibling<SheetNode>(arguments[i]);
        if (!other) continue;
        // An index is only meaningful within one collection, so a sheet of another document is
        // refused instead of being looked up by a name that might exist here too.
        if (other->document() != document) throw uno::RuntimeException("a sheet of another workbook");
        const sal_Int32 index = indexOf(sheets, nameOf(other->sheet()));
        if (index < 0) throw uno::RuntimeException("no such sheet");
        // For sheets A, B and C, Before B gives 1 and After B gives 2, the index the new sheet is
        // to take. After C gives 3, one past the end.
        return i == 0 ? index : index + 1;
    }
    return -1;
}

} // namespace

AutomationResult WorkbookNode::perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                                       const QVariantList& arguments) {
    using K = AutomationRequest;
    // Calls and sub-objects return within their own blocks, so the storable and the path further
    // down are fetched only for Get and Set.
    if (kind == K::Call) {
        if (name == "close") {
            bool saveFirst = false;
            // Saving comes first: if it throws, the workbook is still open and still on the desk.
            // An argument that is missing, false or no truth value closes without saving.
            if (!arguments.isEmpty() && TruthOf(arguments[0], saveFirst) && saveFirst) save(desk, document_);
            // forget() also moves the desk's active workbook to the last one remaining, so
            // ActiveWorkbook does not point at the document closed next. The true passed to
            // close() leaves it to whoever objects to the closing to close the document later.
            desk.forget(document_);
            uno::Reference<util::XCloseable>(document_, uno::UNO_QUERY_THROW)->close(true);
            return Succeeded();
        }
        if (name == "save") {
            save(desk, document_);
            return Succeeded();
        }
        if (name == "saveas" && !arguments.isEmpty()) {
            saveAs(desk, document_, arguments[0].toString());
            return Succeeded();
        }
        if (name == "activate") {
            // A workbook taken off the desk is refused, so that desk.active refers only to a
            // listed one.
            if (!desk.workbook(document_)) return {};
            desk.active = document_;
            const uno::Reference<frame::XModel> model(document_, uno::UNO_QUERY_THROW);
            const uno::Reference<awt::XTopWindow> window(
                model->getCurrentController()->getFrame()->getContainerWindow(), uno::UNO_QUERY);
            // The desk's choice above is what ActiveWorkbook reads, so activation works in a
            // headless office too; raising the window is extra, done only while windows are shown.
            if (desk.shown && window.is()) window->toFront();
            return Succeeded();
        }
        return {};
    }
    if (kind == K::SubObject) {
        if (name == "sheets" || name == "worksheets") return object<SheetsNode>(document_);
        if (name == "activesheet") {
            const uno::Reference<sheet::XSpreadsheet> sheet = activeSheet(document_);
            if (!sheet.is()) return {};
            return object<SheetNode>(document_, sheet);
        }
        return {};
    }
    const uno::Reference<frame::XStorable> storable(document_, uno::UNO_QUERY_THROW);
    const QString path = storable->hasLocation() ? LocalPath(storable->getLocation()) : QString();
    if (kind == K::Get) {
        // For /tmp/a/book.xlsx Name is book.xlsx, FullName the whole path and Path /tmp/a. Without
        // a path, Name and FullName are both the window title and Path is empty.
        if (name == "name" || name == "fullname") {
            if (path.isEmpty())
                return Succeeded(
                    FromOUString(uno::Reference<frame::XTitle>(document_, uno::UNO_QUERY_THROW)->getTitle()));
            return Succeeded(name == "name" ? QFileInfo(path).fileName() : path);
        }
        if (name == "path") return Succeeded(path.isEmpty() ? QString() : QFileInfo(path).absolutePath());
        if (name == "saved")
            return Succeeded(!uno::Reference<util::XModifiable>(document_, uno::UNO_QUERY_THROW)->isModified());
        if (name == "readonly") return Succeeded(static_cast<bool>(storable->isReadonly()));
        return {};
    }
    if (kind == K::Set && arguments.size() == 1) {
        // Saved is the inverse of the document's modified flag: setting it to True clears the flag
        // and writes nothing to disk.
        if (name == "saved") {
            bool saved = false;
            if (!TruthOf(arguments[0], saved)) return {};
            uno::Reference<util::XModifiable>(document_, uno::UNO_QUERY_THROW)->setModified(!saved);
            return Succeeded();
        }
        // Only noted on the desk here; it takes effect at the next Save or SaveAs, which fails if
        // the format cannot carry it. An empty string removes it.
        if (name == "password") {
            OfficeWorkbook* workbook = desk.workbook(document_);
            if (!workbook) return {};
            workbook->password = arguments[0].toString();
            return Succeeded();
        }
    }
    return {};
}

AutomationResult SheetsNode::perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                                     const QVariantList& arguments) {
    using K = AutomationRequest;
    const uno::Reference<container::XIndexAccess> sheets = sheetsOf(desk, document_);
    if (kind == K::Get && name == "count") return Succeeded(static_cast<int>(sheets->getCount()));
    if (kind == K::SubObject && name == "item" && arguments.size() == 1) {
        uno::Reference<sheet::XSpreadsheet> sheet;
        double number = 0;
        // A string is taken as a name even if it looks like a number: Item("2") is the sheet
        // called 2, Item(2) the second sheet.
        if (arguments[0].userType() != QMetaType::QString && NumberOf(arguments[0], number)) {
            // Excel counts from 1, the office from 0. The fraction is cut off first, so 2.9 gives
            // index 1; 0 gives -1 and is refused.
            const auto index = static_cast<sal_Int32>(number) - 1;
            if (index < 0 || index >= sheets->getCount()) return {};
            sheet.set(sheets->getByIndex(index), uno::UNO_QUERY_THROW);
        } else {
            const uno::Reference<sheet::XSpreadsheets> named(sheets, uno::UNO_QUERY_THROW);
            // An unknown name throws in the office, and the link turns that into a failed call.
            sheet.set(named->getByName(ToOUString(arguments[0].toString())), uno::UNO_QUERY_THROW);
        }
        return object<SheetNode>(document_, sheet);
    }
    if (kind == K::Call && name == "add") {
        // Add(Before, After, Count): new sheets go before the active one unless a sheet is given.
        sal_Int32 place = placeFor(*this, sheets, document_, arguments);
        if (place < 0) {
            const uno::Reference<sheet::XSpreadsheet> active = activeSheet(document_);
            // If the active sheet is not found, indexOf() gives -1, which is raised to 0 so that
            // the new sheets go to the front.
            place = active.is() ? std::max<sal_Int32>(0, indexOf(sheets, nameOf(active))) : 0;
        }
        double count = 1;
        // The count is set again because a failed conversion need not leave it as it was.
        if (arguments.size() > 2 && !NumberOf(arguments[2], count)) count = 1;
        const uno::Reference<sheet::XSpreadsheets> named(sheets, uno::UNO_QUERY_THROW);
        OUString added;
        // A count below 1 adds nothing; added then stays empty and the active sheet does not
        // change.
        for (int i = 0; i < static_cast<int>(count); ++i) {
            // The count is read again on each turn. With three sheets and a count of 2 the search
            // begins at Sheet4, then at Sheet5. Both go in at the same place, so the later one
            // stands before the earlier.
            added = freeName(named, QStringLiteral("Sheet"), sheets->getCount() + 1);
            named->insertNewByName(added, static_cast<sal_Int16>(place));
        }
        const uno::Reference<sheet::XSpreadsheetView> view = viewOf(document_);
        // The sheet added last becomes the active one.
        if (view.is() && !added.isEmpty())
            view->setActiveSheet(uno::Reference<sheet::XSpreadsheet>(named->getByName(added), uno::UNO_QUERY_THROW));
        return Succeeded();
    }
    return {};
}

AutomationResult SheetNode::perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                                    const QVariantList& arguments) {
    using K = AutomationRequest;
    // Sub-objects are answered before the sheet's collection, name and properties are fetched,
    // which spares each Range or Cells request those calls into the office.
    if (kind == K::SubObject) {
        if (name == "range" && arguments.size() == 1) {
            const uno::Reference<table::XCellRange> range =
                sheet_->getCellRangeByName(ToOUString(arguments[0].toString()));
            // The address is read back from the range, as the text may be a defined name and not
            // only coordinates.
            const table::CellRangeAddress address =
                uno::Reference<sheet::XCellRangeAddressable>(range, uno::UNO_QUERY_THROW)->getRangeAddress();
            return object<RangeNode>(document_, sheet_, range, address);
        }
        if (name == "cells" && arguments.size() == 2) {
            // Cells(3, 2) becomes row 2 and column 1; the office takes the column first, hence the
            // swapped order below. Text that is no number converts to 0, becomes -1 and is
            // refused.
            const sal_Int32 row = arguments[0].toInt() - 1;
            const sal_Int32 column = arguments[1].toInt() - 1;
            if (row < 0 || column < 0) return {};
            // The sheet's number stays open (-1) until a member needs it.
            return object<RangeNode>(document_, sheet_, sheet_->getCellByPosition(column, row),
                                     table::CellRangeAddress(-1, column, row, column, row));
        }
        if (name == "usedrange") {
            const uno::Reference<sheet::XSheetCellCursor> cursor = sheet_->createCursor();
            const uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
            // The false collapses the cursor onto the first used cell, and the true stretches it
            // from there to the last one, so the order matters. Data in B2:D5 gives columns 1 to 3
            // and rows 1 to 4.
            used->gotoStartOfUsedArea(false);
            used->gotoEndOfUsedArea(true);
            const table::CellRangeAddress area =
                uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)->getRangeAddress();
            return object<RangeNode>(
                document_, sheet_,
                sheet_->getCellRangeByPosition(area.StartColumn, area.StartRow, area.EndColumn, area.EndRow), area);
        }
        return {};
    }
    const uno::Reference<container::XIndexAccess> sheets = sheetsOf(desk, document_);
    const uno::Reference<sheet::XSpreadsheets> named(sheets, uno::UNO_QUERY_THROW);
    const OUString ownName = nameOf(sheet_);
    const uno::Reference<beans::XPropertySet> properties(sheet_, uno::UNO_QUERY_THROW);
    if (kind == K::Get) {
        if (name == "name") return Succeeded(FromOUString(ownName));
        // Counted from 1, so it fits Item(). A sheet not found in the collection would give 0.
        if (name == "index") return Succeeded(static_cast<int>(indexOf(sheets, ownName) + 1));
        if (name == "visible") {
            bool visible = false;
            properties->getPropertyValue("IsVisible") >>= visible;
            return Succeeded(visible);
        }
        return {};
    }
    if (kind == K::Set && arguments.size() == 1) {
        if (name == "name") {
            // setName() returns nothing, so the name is read back afterwards and the comparison
            // decides whether the call succeeded.
            const OUString wanted = ToOUString(arguments[0].toString());
            uno::Reference<container::XNamed>(sheet_, uno::UNO_QUERY_THROW)->setName(wanted);
            return nameOf(sheet_) == wanted ? Succeeded() : AutomationResult(); // a name in use is refused
        }
        bool visible = false;
        if (name == "visible" && TruthOf(arguments[0], visible)) {
            properties->setPropertyValue("IsVisible", uno::Any(visible));
            return Succeeded();
        }
        return {};
    }
    if (kind != K::Call) return {};
    if (name == "activate" || name == "select") {
        // Select and Activate do the same thing. Only this workbook's view changes: the desk's
        // active workbook stays, so Application.ActiveSheet follows only if this workbook is the
        // active one.
        const uno::Reference<sheet::XSpreadsheetView> view = viewOf(document_);
        if (!view.is()) return {};
        view->setActiveSheet(sheet_);
        return Succeeded();
    }
    if (name == "delete") {
        // Removed without a question; the DisplayAlerts setting is held by the application node
        // and plays no part here.
        named->removeByName(ownName);
        return Succeeded();
    }
    if (name == "copy" || name == "move") {
        // Within the workbook only, before or after the sheet given; a copy is named like Excel's ("Sheet1 (2)").
        const sal_Int32 place = placeFor(*this, sheets, document_, arguments);
        // Without a sheet to go before or after, the call fails and nothing is changed.
        if (place < 0) return {};
        // Numbering of a copy starts at 2 and takes the first free number: Data gives "Data (2)",
        // or "Data (3)" if that exists. The whole name is the prefix, so copying "Data (2)" gives
        // "Data (2) (2)".
        if (name == "move")
            named->moveByName(ownName, static_cast<sal_Int16>(place));
        else
            named->copyByName(ownName,
                              freeName(named, FromOUString(ownName) + QStringLiteral(" ("), 2, QStringLiteral(")")),
                              static_cast<sal_Int16>(place));
        return Succeeded();
    }
    return {};
}
