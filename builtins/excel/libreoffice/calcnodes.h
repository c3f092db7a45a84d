// The spreadsheet application's objects on the office: workbooks, a workbook, its sheets, a sheet, a range or
// cell, a range's fill, font, rows and columns; each answers Excel's member names with the office's plain API.
#pragma once

#include "builtins/excel/automationobject.h"
#include "builtins/excel/libreoffice/officelink.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include <memory>

// An object whose requests run as work on its link's thread. Once its office has ended, every request fails.
class CalcNode : public AutomationNode {
public:
    explicit CalcNode(LinkHandle handle) : handle_(std::move(handle)) {}
    AutomationResult invoke(const AutomationRequest& request) final;
    const LinkHandle& handle() const { return handle_; }

    // The object a script value holds when it is a node of type Node of the same office; nullptr otherwise.
    template <class Node> std::shared_ptr<Node> sibling(const QVariant& value) const {
        auto node = std::dynamic_pointer_cast<Node>(AutomationObject::fromVariant(value).node());
        if (!node || node->handle_.link.lock() != handle_.link.lock()) return nullptr;
        return node;
    }

protected:
    // On the link's thread. Members the object does not know, and exceptions from the office, fail.
    virtual AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                                     const QVariantList& arguments) = 0;
    template <class Node, class... Parts> AutomationResult object(Parts&&... parts) const {
        return {true, QVariant(), std::make_shared<Node>(handle_, std::forward<Parts>(parts)...)};
    }

private:
    LinkHandle handle_;
};

// Results of a request that succeeded.
inline AutomationResult Succeeded(QVariant value = QVariant()) {
    return {true, std::move(value), nullptr};
}

class WorkbooksNode : public CalcNode {
public:
    using CalcNode::CalcNode;

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;
};

// An object of one workbook (the office's document).
class DocumentNode : public CalcNode {
public:
    DocumentNode(LinkHandle handle, css::uno::Reference<css::lang::XComponent> document)
        : CalcNode(std::move(handle)), document_(std::move(document)) {}
    const css::uno::Reference<css::lang::XComponent>& document() const { return document_; }

protected:
    css::uno::Reference<css::lang::XComponent> document_;
};

class WorkbookNode : public DocumentNode {
public:
    using DocumentNode::DocumentNode;

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;
};

class SheetsNode : public DocumentNode {
public:
    using DocumentNode::DocumentNode;

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;
};

class SheetNode : public DocumentNode {
public:
    SheetNode(LinkHandle handle, css::uno::Reference<css::lang::XComponent> document,
              css::uno::Reference<css::sheet::XSpreadsheet> sheet)
        : DocumentNode(std::move(handle), std::move(document)), sheet_(std::move(sheet)) {}
    const css::uno::Reference<css::sheet::XSpreadsheet>& sheet() const { return sheet_; }

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;

private:
    css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
};

// A range, or a cell: a one-cell range made from the cell, whose range interface is asked for only when a
// member needs it (each question to the office is a round trip).
class RangeNode : public DocumentNode {
public:
    RangeNode(LinkHandle handle, css::uno::Reference<css::lang::XComponent> document,
              css::uno::Reference<css::sheet::XSpreadsheet> sheet, css::uno::Reference<css::table::XCellRange> range,
              const css::table::CellRangeAddress& address)
        : DocumentNode(std::move(handle), std::move(document)), sheet_(std::move(sheet)), range_(std::move(range)),
          address_(address) {}
    RangeNode(LinkHandle handle, css::uno::Reference<css::lang::XComponent> document,
              css::uno::Reference<css::sheet::XSpreadsheet> sheet, css::uno::Reference<css::table::XCell> cell,
              const css::table::CellRangeAddress& address)
        : DocumentNode(std::move(handle), std::move(document)), sheet_(std::move(sheet)), first_(std::move(cell)),
          address_(address) {}
    const css::uno::Reference<css::sheet::XSpreadsheet>& sheet() const { return sheet_; }
    // On the link's thread.
    const css::uno::Reference<css::table::XCellRange>& range();
    const css::uno::Reference<css::table::XCell>& first();
    const css::table::CellRangeAddress& address(); // the sheet's number included

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;

private:
    AutomationResult get(const QByteArray& name);
    AutomationResult set(const QByteArray& name, const QVariant& value);
    AutomationResult call(const QByteArray& name, const QVariantList& arguments);

    css::uno::Reference<css::sheet::XSpreadsheet> sheet_;
    css::uno::Reference<css::table::XCellRange> range_;
    css::uno::Reference<css::table::XCell> first_;
    css::table::CellRangeAddress address_;
};

// A range's Interior (its fill) or Font: properties of the range under Excel's names.
class RangePartNode : public CalcNode {
public:
    enum Part { Interior, Font };
    RangePartNode(LinkHandle handle, css::uno::Reference<css::beans::XPropertySet> range, Part part)
        : CalcNode(std::move(handle)), range_(std::move(range)), part_(part) {}

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;

private:
    css::uno::Reference<css::beans::XPropertySet> range_;
    Part part_;
};

// A range's Rows or Columns: their Count.
class LinesNode : public CalcNode {
public:
    LinesNode(LinkHandle handle, sal_Int32 count) : CalcNode(std::move(handle)), count_(count) {}

protected:
    AutomationResult perform(OfficeDesk& desk, AutomationRequest::Kind kind, const QByteArray& name,
                             const QVariantList& arguments) override;

private:
    sal_Int32 count_;
};
