// A range (a cell is a one-cell range), its fill and its font, on the office's cell ranges.
#include "calcnodes.h"

#include "builtins/excel/libreoffice/unovalues.h"

#include <com/sun/star/awt/FontSlant.hpp>
#include <com/sun/star/awt/FontStrikeout.hpp>
#include <com/sun/star/awt/FontUnderline.hpp>
#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/sheet/CellDeleteMode.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/CellInsertMode.hpp>
#include <com/sun/star/sheet/FillDirection.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XCellSeries.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

using namespace css;

namespace {

// Excel's constants where the office has its own.
constexpr int kShiftToLeft = -4159;
// Shift arguments are only compared with these: delete looks for kShiftToLeft and insert for
// kShiftToRight, and any other number falls back to moving cells up or down.
constexpr int kShiftToRight = -4161;
constexpr int kUnderlineSingle = 2;
constexpr int kUnderlineNone = -4142;

// Works for a sheet as well as for a range: call() passes sheet_ to learn the sheet's full extent.
// An object that has no address throws, which fails the request.
table::CellRangeAddress addressOf(const uno::Reference<uno::XInterface>& range) {
    return uno::Reference<sheet::XCellRangeAddressable>(range, uno::UNO_QUERY_THROW)->getRangeAddress();
}

// The text a cell shows, not what was typed: for a cell holding =1+1 this gives 2, where
// getFormula gives =1+1.
QString textOf(const uno::Reference<table::XCell>& cell) {
    return FromOUString(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
}

// A cell's value as Excel gives it: a number, a text, an error's text, or empty.
QVariant cellValue(const uno::Reference<table::XCell>& cell) {
    // A formula cell reports its own type whatever its result is, so it lands in the default
    // branch and its result has to be examined there.
    switch (cell->getType()) {
    case table::CellContentType_EMPTY:
        return QVariant();
    case table::CellContentType_VALUE:
        return NumberValue(cell->getValue());
    case table::CellContentType_TEXT:
        return textOf(cell);
    default: {
        // Errors are checked before the result type, since a failed formula has no meaningful
        // number; its text, such as #DIV/0!, is returned instead.
        if (cell->getError() != 0) return textOf(cell);
        // Stays 0 if the property does not hold an integer; the cell is then treated as numeric.
        sal_Int32 type = 0;
        uno::Reference<beans::XPropertySet>(cell, uno::UNO_QUERY_THROW)->getPropertyValue("FormulaResultType2") >>=
            type;
        // A formula with a text result, such as ="a"&"b", has no number of its own, so the text
        // must be picked here before getValue is reached.
        if (type == sheet::FormulaResult::STRING) return textOf(cell);
        return NumberValue(cell->getValue());
    }
    }
}

// Builds a list of rows, each a list of its cells' values: a range of two rows and three columns
// gives two lists of three.
QVariant rowsOf(const uno::Sequence<uno::Sequence<uno::Any>>& data) {
    QVariantList rows;
    for (const uno::Sequence<uno::Any>& row : data) {
        QVariantList values;
        for (const uno::Any& value : row)
            values.append(FromAny(value));
        // Wrapped in a QVariant because appending a list to a QVariantList joins the two; without
        // it the rows would run together into one flat list.
        rows.append(QVariant(values));
    }
    return rows;
}

// Same shape as rowsOf, but each entry is a string: a cell without a formula gives its content as
// text, so the number 5 arrives as "5".
QVariant formulaRowsOf(const uno::Sequence<uno::Sequence<OUString>>& formulas) {
    QVariantList rows;
    for (const uno::Sequence<OUString>& row : formulas) {
        QVariantList values;
        for (const OUString& formula : row)
            values.append(FromOUString(formula));
        rows.append(QVariant(values));
    }
    return rows;
}

// Format keys belong to one document's table, so a key must be looked up and applied within the
// same workbook.
uno::Reference<util::XNumberFormats> formatsOf(const uno::Reference<lang::XComponent>& document) {
    return uno::Reference<util::XNumberFormatsSupplier>(document, uno::UNO_QUERY_THROW)->getNumberFormats();
}

// The locale in which format codes are looked up and added, so a code such as #,##0.00 is read
// with a comma for thousands and a point for decimals whatever the user's own locale is.
lang::Locale excelLocale() {
    return lang::Locale("en", "US", "");
}

} // namespace

// A node is built from either a range or a cell. One made from a cell gets its range interface
// here on first use and keeps it, so later calls cost no further query.
const uno::Reference<table::XCellRange>& RangeNode::range() {
    if (!range_.is()) range_.set(first_, uno::UNO_QUERY_THROW);
    return range_;
}

// The reverse of range(): a node made from a range fetches its top left cell once. The position
// counts from the range's own corner, so (0, 0) of B2:D4 is B2.
const uno::Reference<table::XCell>& RangeNode::first() {
    if (!first_.is()) first_ = range_->getCellByPosition(0, 0);
    return first_;
}

// A negative sheet number means that the sheet is not known yet, and the full address is then
// fetched once. Code that needs only rows and columns reads address_ directly and avoids that
// request; code handing an address to the office must come through here.
const table::CellRangeAddress& RangeNode::address() {
    if (address_.Sheet < 0) address_ = addressOf(range());
    return address_;
}

AutomationResult RangeNode::perform(OfficeDesk&, AutomationRequest::Kind kind, const QByteArray& name,
                                    const QVariantList& arguments) {
    switch (kind) {
    case AutomationRequest::Get:
        return get(name);
    case AutomationRequest::Set:
        // A property assignment carries exactly one value; with none or several it fails before
        // anything is changed.
        return arguments.size() == 1 ? set(name, arguments[0]) : AutomationResult();
    case AutomationRequest::Call:
        return call(name, arguments);
    case AutomationRequest::SubObject: {
        // Interior and Font hold the range's own property set, so a change made through them lands
        // on the range at once.
        const uno::Reference<beans::XPropertySet> properties(range(), uno::UNO_QUERY_THROW);
        if (name == "interior") return object<RangePartNode>(properties, RangePartNode::Interior);
        if (name == "font") return object<RangePartNode>(properties, RangePartNode::Font);
        // Both ends of an address are inclusive, hence the + 1: rows 2 to 5 are stored as 1 to 4,
        // and 4 - 1 + 1 gives 4.
        if (name == "rows") return object<LinesNode>(address_.EndRow - address_.StartRow + 1);
        if (name == "columns") return object<LinesNode>(address_.EndColumn - address_.StartColumn + 1);
        return {};
    }
    }
    return {};
}

// Answers a property by its lower-case name. Value and formula give a plain value for one cell and
// nested lists for a larger range, so the caller sees a different shape depending on the size.
AutomationResult RangeNode::get(const QByteArray& name) {
    const sal_Int32 rows = address_.EndRow - address_.StartRow + 1;
    const sal_Int32 columns = address_.EndColumn - address_.StartColumn + 1;
    const bool single = rows == 1 && columns == 1;
    if (name == "value" || name == "value2") {
        if (single) return Succeeded(cellValue(first()));
        return Succeeded(rowsOf(uno::Reference<sheet::XCellRangeData>(range(), uno::UNO_QUERY_THROW)->getDataArray()));
    }
    if (name == "formula") {
        if (single) return Succeeded(FromOUString(first()->getFormula()));
        return Succeeded(
            formulaRowsOf(uno::Reference<sheet::XCellRangeFormula>(range(), uno::UNO_QUERY_THROW)->getFormulaArray()));
    }
    // For a larger range this is the text of the top left cell alone.
    if (name == "text") return Succeeded(textOf(first()));
    if (name == "address") return Succeeded(AddressText(address_));
    // The office counts rows and columns from 0 and Excel from 1: cell B3 has StartRow 2 and is
    // reported as row 3.
    if (name == "row") return Succeeded(static_cast<int>(address_.StartRow + 1));
    if (name == "column") return Succeeded(static_cast<int>(address_.StartColumn + 1));
    // Widened before multiplying, because a sheet of 1,048,576 rows and 16,384 columns has
    // 17,179,869,184 cells, more than 32 bits can hold.
    if (name == "count") return Succeeded(static_cast<qlonglong>(rows) * columns);
    if (name == "numberformat") {
        // The cell stores only a key; the format code comes from the document's table. Just the
        // first cell is asked, even if the others are formatted differently.
        sal_Int32 key = 0;
        uno::Reference<beans::XPropertySet>(first(), uno::UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>= key;
        OUString format;
        formatsOf(document_)->getByKey(key)->getPropertyValue("FormatString") >>= format;
        return Succeeded(FromOUString(format));
    }
    return {};
}

// Writes a number format or the cells' content. Content takes one of four ways: empty clears, a
// text starting with = is a formula, one cell is written directly, and a larger range gets the
// same value in every cell.
AutomationResult RangeNode::set(const QByteArray& name, const QVariant& value) {
    const sal_Int32 rows = address_.EndRow - address_.StartRow + 1;
    const sal_Int32 columns = address_.EndColumn - address_.StartColumn + 1;
    const bool single = rows == 1 && columns == 1;
    if (name == "numberformat") {
        const uno::Reference<util::XNumberFormats> formats = formatsOf(document_);
        const OUString format = ToOUString(value.toString());
        // A negative key means the document does not have this format yet, so it is added. Looking
        // first reuses an existing entry, and both calls must name the same locale to agree on
        // what the code means.
        sal_Int32 key = formats->queryKey(format, excelLocale(), false);
        if (key < 0) key = formats->addNew(format, excelLocale());
        uno::Reference<beans::XPropertySet>(range(), uno::UNO_QUERY_THROW)
            ->setPropertyValue("NumberFormat", uno::Any(key));
        return Succeeded();
    }
    // The three names share one path: a text starting with = becomes a formula even through value,
    // and formula accepts plain numbers and texts.
    if (name != "value" && name != "value2" && name != "formula") return {};
    if (!value.isValid()) { // Empty clears the cells
        // Only contents go; formats and notes are not among the flags and stay.
        uno::Reference<sheet::XSheetOperation>(range(), uno::UNO_QUERY_THROW)
            ->clearContents(sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING |
                            sheet::CellFlags::FORMULA);
        return Succeeded();
    }
    double number = 0;
    // The value's type decides, not its look: the string "12" is written as text and is not turned
    // into a number.
    const bool isText = value.userType() == QMetaType::QString;
    const QString text = value.toString();
    if (isText && text.startsWith(QLatin1Char('='))) {
        // One formula for the whole range, its relative references moved along as Excel does.
        first()->setFormula(ToOUString(text));
        // The first row is filled to the right before all rows are filled down, because the
        // downward fill copies that row. With =A1 set on D1:E2, E1 becomes =B1, then D2 becomes
        // =A2 and E2 becomes =B2. The 1 says that a single column or row serves as the source.
        if (columns > 1)
            uno::Reference<sheet::XCellSeries>(range()->getCellRangeByPosition(0, 0, columns - 1, 0),
                                               uno::UNO_QUERY_THROW)
                ->fillAuto(sheet::FillDirection_TO_RIGHT, 1);
        if (rows > 1)
            uno::Reference<sheet::XCellSeries>(range(), uno::UNO_QUERY_THROW)
                ->fillAuto(sheet::FillDirection_TO_BOTTOM, 1);
        return Succeeded();
    }
    // NumberOf also fills in the number written below; a text skips the conversion.
    if (!isText && !NumberOf(value, number)) return {}; // a colour, an object: no cell value
    if (single) {
        if (isText)
            uno::Reference<text::XText>(first(), uno::UNO_QUERY_THROW)->setString(ToOUString(text));
        else
            first()->setValue(number);
        return Succeeded();
    }
    // The type held in the Any decides whether the cells receive a text or a number.
    const uno::Any cellAny = isText ? uno::Any(ToOUString(text)) : uno::Any(number);
    // setDataArray accepts only an array of exactly the range's rows and columns. Sending it whole
    // takes one request instead of one for each cell.
    uno::Sequence<uno::Sequence<uno::Any>> data(rows);
    for (sal_Int32 r = 0; r < rows; ++r) {
        data[r] = uno::Sequence<uno::Any>(columns);
        for (sal_Int32 c = 0; c < columns; ++c)
            data[r][c] = cellAny;
    }
    uno::Reference<sheet::XCellRangeData>(range(), uno::UNO_QUERY_THROW)->setDataArray(data);
    return Succeeded();
}

// Runs a method by its lower-case name. A branch that cannot do its work returns a failure itself;
// the others fall through to the shared success at the end, which carries no value.
AutomationResult RangeNode::call(const QByteArray& name, const QVariantList& arguments) {
    const sal_Int32 rows = address_.EndRow - address_.StartRow + 1;
    const sal_Int32 columns = address_.EndColumn - address_.StartColumn + 1;
    const uno::Reference<sheet::XSheetOperation> operation(range(), uno::UNO_QUERY_THROW);
    double shift = 0;
    // Read for every method but used by delete and insert alone; an argument that is no number,
    // such as copy's destination, just leaves it unset.
    const bool shiftGiven = !arguments.isEmpty() && NumberOf(arguments[0], shift);
    // Tells whether the range spans the sheet from edge to edge, by comparing it with the sheet's
    // own address. Rows 3:4 set wholeRows, columns B:C set wholeColumns, and the full sheet sets
    // both, so the order in which callers test them matters. It asks the office, so only the
    // branches that need it call it.
    const auto wholeLines = [&](bool& wholeRows, bool& wholeColumns) {
        const table::CellRangeAddress sheet = addressOf(sheet_);
        wholeRows = address_.StartColumn == sheet.StartColumn && address_.EndColumn == sheet.EndColumn;
        wholeColumns = address_.StartRow == sheet.StartRow && address_.EndRow == sheet.EndRow;
    };
    bool wholeRows = false;
    bool wholeColumns = false;
    if (name == "clearcontents") {
        operation->clearContents(sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING |
                                 sheet::CellFlags::FORMULA);
    } else if (name == "clearformats") {
        // Takes away direct formatting and cell styles while the contents stay.
        operation->clearContents(sheet::CellFlags::HARDATTR | sheet::CellFlags::STYLES);
    } else if (name == "clear") {
        // Beyond contents and formats this also removes notes and formatting applied to parts of a
        // cell's text.
        operation->clearContents(sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME | sheet::CellFlags::STRING |
                                 sheet::CellFlags::ANNOTATION | sheet::CellFlags::FORMULA | sheet::CellFlags::HARDATTR |
                                 sheet::CellFlags::STYLES | sheet::CellFlags::EDITATTR);
    } else if (name == "select" || name == "activate") {
        // Selection belongs to the document's view, not to the sheet. A document without a
        // controller makes the query below throw, so the request fails.
        const uno::Reference<frame::XController> controller =
            uno::Reference<frame::XModel>(document_, uno::UNO_QUERY_THROW)->getCurrentController();
        // The sheet is brought forward first, so that the selection is made on the sheet being
        // shown.
        uno::Reference<sheet::XSpreadsheetView>(controller, uno::UNO_QUERY_THROW)->setActiveSheet(sheet_);
        uno::Reference<view::XSelectionSupplier>(controller, uno::UNO_QUERY_THROW)->select(uno::Any(range()));
    } else if (name == "merge" || name == "unmerge") {
        uno::Reference<util::XMergeable>(range(), uno::UNO_QUERY_THROW)->merge(name == "merge");
    } else if (name == "copy") {
        // Copy(Destination): to the cell or range given, top left first; without one Excel would use the
        // clipboard, which the office's API does not reach.
        const auto destination = arguments.isEmpty() ? nullptr : sibling<RangeNode>(arguments[0]);
        // sibling gives nothing for a value that is not a range or that belongs to another office,
        // so such a destination fails too.
        if (!destination) return {};
        // Only the top left corner of the destination counts: copying A1:B2 to D5:F9 fills D5:E6.
        // Going through address() makes sure that the sheet number is known, which copyRange
        // needs.
        const table::CellRangeAddress target = destination->address();
        // An address names a sheet by number without saying which document, so copyRange can serve
        // only within one workbook.
        if (destination->document() == document_) {
            uno::Reference<sheet::XCellRangeMovement>(sheet_, uno::UNO_QUERY_THROW)
                ->copyRange(table::CellAddress(target.Sheet, target.StartColumn, target.StartRow), address());
        } else { // another workbook: the contents travel, formats stay behind
            const auto formulas =
                uno::Reference<sheet::XCellRangeFormula>(range(), uno::UNO_QUERY_THROW)->getFormulaArray();
            // The target block must have the source's exact size for setFormulaArray. Two rows and
            // two columns placed at D5 run from column 3 to 3 + 2 - 1 = 4 and from row 4 to 5,
            // which is D5:E6.
            const uno::Reference<table::XCellRange> place = destination->sheet()->getCellRangeByPosition(
                target.StartColumn, target.StartRow, target.StartColumn + columns - 1, target.StartRow + rows - 1);
            uno::Reference<sheet::XCellRangeFormula>(place, uno::UNO_QUERY_THROW)->setFormulaArray(formulas);
        }
    } else if (name == "delete") {
        wholeLines(wholeRows, wholeColumns);
        // Whole rows or columns are removed as such and the shift argument is then ignored. Rows
        // are tested first, so the full sheet counts as rows. Otherwise cells move up unless a
        // shift to the left was asked for.
        const sheet::CellDeleteMode mode = wholeRows                             ? sheet::CellDeleteMode_ROWS
                                           : wholeColumns                        ? sheet::CellDeleteMode_COLUMNS
                                           : shiftGiven && shift == kShiftToLeft ? sheet::CellDeleteMode_LEFT
                                                                                 : sheet::CellDeleteMode_UP;
        uno::Reference<sheet::XCellRangeMovement>(sheet_, uno::UNO_QUERY_THROW)->removeRange(address(), mode);
    } else if (name == "insert") {
        wholeLines(wholeRows, wholeColumns);
        // Mirrors delete: full rows or columns first, then a shift to the right if asked for, and
        // down in all other cases.
        const sheet::CellInsertMode mode = wholeRows                              ? sheet::CellInsertMode_ROWS
                                           : wholeColumns                         ? sheet::CellInsertMode_COLUMNS
                                           : shiftGiven && shift == kShiftToRight ? sheet::CellInsertMode_RIGHT
                                                                                  : sheet::CellInsertMode_DOWN;
        uno::Reference<sheet::XCellRangeMovement>(sheet_, uno::UNO_QUERY_THROW)->insertCells(address(), mode);
    } else if (name == "autofit") {
        // Whole columns fit their width, whole rows their height; Excel refuses anything else.
        wholeLines(wholeRows, wholeColumns);
        const uno::Reference<table::XColumnRowRange> lines(range(), uno::UNO_QUERY_THROW);
        // Columns are tested first here, unlike in delete and insert: for the full sheet the
        // widths are fitted and the heights left alone.
        if (wholeColumns)
            uno::Reference<beans::XPropertySet>(lines->getColumns(), uno::UNO_QUERY_THROW)
                ->setPropertyValue("OptimalWidth", uno::Any(true));
        else if (wholeRows)
            uno::Reference<beans::XPropertySet>(lines->getRows(), uno::UNO_QUERY_THROW)
                ->setPropertyValue("OptimalHeight", uno::Any(true));
        else
            return {};
    } else {
        return {};
    }
    return Succeeded();
}

// Reads or writes one property of the range. Each branch handles writing first, refusing a value
// it cannot convert before touching the range, and otherwise goes on to read.
AutomationResult RangePartNode::perform(OfficeDesk&, AutomationRequest::Kind kind, const QByteArray& name,
                                        const QVariantList& arguments) {
    using K = AutomationRequest;
    const bool set = kind == K::Set && arguments.size() == 1;
    // Method calls, requests for sub-objects and assignments without exactly one value all fail
    // here.
    if (kind != K::Get && !set) return {};
    const QVariant value = set ? arguments[0] : QVariant();
    bool truth = false;
    double number = 0;
    sal_Int32 rgb = 0;

    if (name == "color") {
        // Excel uses the name Color for both parts, while the office keeps the fill and the text
        // colour in separate properties.
        const char* property = part_ == Interior ? "CellBackColor" : "CharColor";
        if (set) {
            // Excel keeps red in the lowest byte of a colour and the office in the highest of the
            // three, so values are converted in both directions.
            if (!OfficeColourOf(value, rgb)) return {};
            range_->setPropertyValue(OUString::createFromAscii(property), uno::Any(rgb));
            // The office keeps a separate flag for a transparent background; it is cleared so that
            // the new fill shows.
            if (part_ == Interior) range_->setPropertyValue("IsCellBackgroundTransparent", uno::Any(false));
            return Succeeded();
        }
        range_->getPropertyValue(OUString::createFromAscii(property)) >>= rgb;
        if (part_ == Font && rgb < 0) return Succeeded(0); // automatic: black
        return Succeeded(ExcelColourOf(rgb));
    }
    // Color is all that an Interior knows; every name below belongs to the font.
    if (part_ != Font) return {};
    // Excel's font is one font for every script; the office keeps one each for Western, Asian and complex
    // text (a Chinese cell shows the Asian one): a font setting goes to all three.
    const auto setForAllScripts = [&](const char* property, const uno::Any& setting) {
        // The script is a suffix of the property name, as in CharWeightAsian and
        // CharWeightComplex. This suits only properties that exist for each script.
        for (const char* script : {"", "Asian", "Complex"})
            range_->setPropertyValue(OUString::createFromAscii(property) + OUString::createFromAscii(script), setting);
    };

    if (name == "bold") {
        if (set) {
            if (!TruthOf(value, truth)) return {};
            setForAllScripts("CharWeight", uno::Any(truth ? awt::FontWeight::BOLD : awt::FontWeight::NORMAL));
            return Succeeded();
        }
        float weight = 0;
        range_->getPropertyValue("CharWeight") >>= weight;
        // Weights above BOLD count as bold too, lighter ones such as SEMIBOLD do not. Reading
        // looks at the Western property alone, here and for the other font settings.
        return Succeeded(weight >= awt::FontWeight::BOLD);
    }
    if (name == "italic") {
        if (set) {
            if (!TruthOf(value, truth)) return {};
            setForAllScripts("CharPosture", uno::Any(truth ? awt::FontSlant_ITALIC : awt::FontSlant_NONE));
            return Succeeded();
        }
        awt::FontSlant slant = awt::FontSlant_NONE;
        range_->getPropertyValue("CharPosture") >>= slant;
        // Both slanted forms read as italic, though setting it writes ITALIC.
        return Succeeded(slant == awt::FontSlant_ITALIC || slant == awt::FontSlant_OBLIQUE);
    }
    if (name == "underline") {
        if (set) {
            // Excel writes 2 (single) and -4142 (none); True (1) and False (0) are understood as well.
            if (!NumberOf(value, number)) return {};
            const bool on = number == kUnderlineSingle || number == 1;
            // Any other underline style, 3 for instance, is refused rather than replaced by a
            // single line.
            if (!on && number != kUnderlineNone && number != 0) return {};
            // Underline, like strikeout below, is one property shared by all scripts, so it is set
            // directly.
            range_->setPropertyValue("CharUnderline",
                                     uno::Any(on ? awt::FontUnderline::SINGLE : awt::FontUnderline::NONE));
            return Succeeded();
        }
        sal_Int16 underline = 0;
        range_->getPropertyValue("CharUnderline") >>= underline;
        // Every style other than none, a double or wavy line included, reads as single. A script
        // that set True therefore reads back 2.
        return Succeeded(underline == awt::FontUnderline::NONE ? kUnderlineNone : kUnderlineSingle);
    }
    if (name == "strikethrough") {
        if (set) {
            if (!TruthOf(value, truth)) return {};
            range_->setPropertyValue("CharStrikeout",
                                     uno::Any(truth ? awt::FontStrikeout::SINGLE : awt::FontStrikeout::NONE));
            return Succeeded();
        }
        sal_Int16 strikeout = 0;
        range_->getPropertyValue("CharStrikeout") >>= strikeout;
        // Any kind of strikeout reads as true, not just the single line written above.
        return Succeeded(strikeout != awt::FontStrikeout::NONE);
    }
    if (name == "size") {
        if (set) {
            if (!NumberOf(value, number) || number <= 0) return {};
            // The office's font height is a float, so the double is narrowed before it goes into
            // the Any.
            setForAllScripts("CharHeight", uno::Any(static_cast<float>(number)));
            return Succeeded();
        }
        float height = 0;
        range_->getPropertyValue("CharHeight") >>= height;
        return Succeeded(NumberValue(height));
    }
    if (name == "name") {
        if (set) {
            // The name is passed on without checking that such a font exists.
            setForAllScripts("CharFontName", uno::Any(ToOUString(value.toString())));
            return Succeeded();
        }
        OUString font;
        range_->getPropertyValue("CharFontName") >>= font;
        return Succeeded(FromOUString(font));
    }
    return {};
}
