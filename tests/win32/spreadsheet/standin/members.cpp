// The stand-in's object model: the application, its workbooks, a workbook, its sheets, a sheet, a range (cells
// and the used range are ranges), a range's fill, font, rows and columns. Member names as the spreadsheet
// program's; failures raised as it raises them (DISP_E_EXCEPTION), so that a client sees a failed member.
#include "standin.h"

#include <oleauto.h>

#include <algorithm>
#include <cwctype>

namespace standin {

namespace {

// Ordinal and case-blind, so "Sheet1" and "SHEET1" are one name in every lookup and uniqueness
// check below. The length -1 makes each comparison end at the first null character.
bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// An object of the application: it fails every call once the application has quit.
class Part : public Object {
public:
    // The position of a name in members is the index that later reaches act, so the Member enum of
    // each derived class has to list its names in the same order. app is shared: the application's
    // state lives as long as a client holds one of its parts.
    Part(const wchar_t* kind, std::vector<const wchar_t*> members, std::shared_ptr<Application> app)
        : Object(kind, std::move(members)), app_(std::move(app)) {}

protected:
    // Final, so that a derived class cannot go round the quit check; derived classes supply act
    // instead. An object obtained before Quit stays a valid COM object and can still be released,
    // only its members fail.
    HRESULT member(size_t index, bool put, const Arguments& arguments, VARIANT* result) final {
        if (app_->quit) return Fail(L"the application has quit");
        return act(index, put, arguments, result);
    }
    // Runs only when the application had not quit on entry. index is the position in the list of
    // member names, put tells a property write from a read or a method call.
    virtual HRESULT act(size_t index, bool put, const Arguments& arguments, VARIANT* result) = 0;
    std::shared_ptr<Application> app_;
};

// An object of one workbook: it fails every call once the workbook is closed.
class BookPart : public Part {
public:
    // book is held by shared ownership because closeBook takes it out of the application's list
    // while clients may still hold sheets and ranges of it. Those objects need the Book alive to
    // see its closed flag.
    BookPart(const wchar_t* kind, std::vector<const wchar_t*> members, std::shared_ptr<Application> app,
             std::shared_ptr<Book> book)
        : Part(kind, std::move(members), std::move(app)), book_(std::move(book)) {}

protected:
    // Second step of the chain member, act, work: the quit check comes first, then the closed
    // check, then the member itself. It covers this object's own workbook only; a member that
    // takes an object of another workbook has to check that one itself.
    HRESULT act(size_t index, bool put, const Arguments& arguments, VARIANT* result) final {
        if (book_->closed) return Fail(L"the workbook is closed");
        return work(index, put, arguments, result);
    }
    // Derived classes may take app_ as running and book_ as open when this starts. Whether the
    // sheet is still in the workbook is not checked here; SheetObject does that for itself.
    virtual HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) = 0;
    std::shared_ptr<Book> book_;
};

// Declared ahead because the classes make each other: a range makes ranges, a sheet makes ranges,
// a workbook makes sheets. Each call gives a new COM object, so two reads of the same sheet give
// two objects over one shared Sheet. Identity is therefore compared on the shared Book and Sheet
// pointers, not on COM objects.
IDispatch* makeBook(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book);
IDispatch* makeSheet(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book,
                     const std::shared_ptr<Sheet>& sheet);
IDispatch* makeRange(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book,
                     const std::shared_ptr<Sheet>& sheet, const Area& area);

// --- writing cells ---------------------------------------------------------------------------------------------

// A value written into a cell: a text that starts with "=" is a formula, Empty clears the cell's content.
bool writeCell(Cell& cell, const VARIANT& given) {
    // VariantCopyInd follows a by-reference VARIANT to its value, so the switch needs no VT_BYREF
    // cases. The copy belongs to this function and has to be cleared, which is why failures inside
    // the switch set ok instead of returning.
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantCopyInd(&v, const_cast<VARIANT*>(&given)))) return false;
    bool ok = true;
    // Value and formula are gathered here first and reach the cell only after the conversion has
    // worked, so a refused value leaves the cell as it was.
    Value value;
    std::wstring formula;
    switch (v.vt) {
    // Both locals stay empty, so the assignment at the end wipes constant and formula. Bold and
    // the colours are separate fields of the cell and are kept.
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_BSTR: {
        // A null BSTR stands for an empty string in COM; SysStringLen gives 0 for it. Taking the
        // length from the BSTR also keeps null characters inside the text.
        const std::wstring text(v.bstrVal, SysStringLen(v.bstrVal));
        // A cell has either a formula or a constant: "=A2*2" goes to formula and leaves the
        // constant empty, "pears" does the opposite. An empty text sets neither, which clears the
        // cell as Empty does.
        if (!text.empty() && text[0] == L'=') {
            formula = text;
        } else if (!text.empty()) {
            value.kind = Value::Text;
            value.text = text;
        }
        break;
    }
    case VT_BOOL:
        value.kind = Value::Boolean;
        // VARIANT_TRUE is -1, not 1; comparing with VARIANT_FALSE takes every non-zero value as
        // true.
        value.boolean = v.boolVal != VARIANT_FALSE;
        break;
    // All numeric types end as a double: a Long 12 is kept as 12.0 and reads back so. A date
    // becomes its count of days and is from then on a plain number, and integers beyond 2^53 may
    // be rounded.
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_DATE: {
        VARIANT number;
        VariantInit(&number);
        ok = SUCCEEDED(VariantChangeType(&number, &v, 0, VT_R8));
        value.kind = Value::Number;
        value.number = number.dblVal;
        break;
    }
    default:
        ok = false; // objects, arrays inside arrays, errors
    }
    // Before the test of ok, so that the copy is freed on the failing path too.
    VariantClear(&v);
    if (!ok) return false;
    // Both fields are set each time: a constant written over a formula removes the formula, and
    // the other way round.
    cell.constant = value;
    cell.formula = formula;
    return true;
}

// Removes the entries in the area's rows that hold nothing. The map is ordered by row, then
// column, and columns count from 1, so {top, 0} finds the first entry of the top row. The walk
// takes in every column of those rows, also outside the area, which does no harm since only empty
// entries go. erase returns the next entry, which keeps the iterator valid.
void dropEmpty(Sheet& sheet, const Area& area) {
    for (auto it = sheet.cells.lower_bound({area.top, 0}); it != sheet.cells.end() && it->first.first <= area.bottom;)
        it = it->second.holdsSomething() ? std::next(it) : sheet.cells.erase(it);
}

// What the Formula member reads: the formula as written, else the constant as text, else an empty
// text for a cell with no entry. It uses find, so that reading does not add entries to the map.
std::wstring formulaText(const Sheet& sheet, long row, long column) {
    const auto found = sheet.cells.find({row, column});
    if (found == sheet.cells.end()) return std::wstring();
    if (!found->second.formula.empty()) return found->second.formula;
    return DisplayText(found->second.constant);
}

// --- Interior, Font, Rows and Columns ------------------------------------------------------------------------------

class Cells : public BookPart {
public:
    // The base of everything that covers a block of cells. area is copied and stays fixed, so the
    // object names places on the sheet, not the contents it found there when it was made. Range,
    // Interior and Font objects of one area share the Sheet, and a write through one shows in the
    // others.
    Cells(const wchar_t* kind, std::vector<const wchar_t*> members, std::shared_ptr<Application> app,
          std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet, Area area)
        : BookPart(kind, std::move(members), std::move(app), std::move(book)), sheet_(std::move(sheet)), area_(area) {}

protected:
    // The stand-in writes and reads tables of a million cells at most (a whole sheet would not fit in memory).
    bool tooLarge() const {
        // The widening comes before the product because long has 32 bits on Windows: 100000 rows
        // by 100000 columns are 10000000000 cells, which would overflow. A block of 1000 by 1000
        // is exactly at the limit and still allowed.
        return static_cast<long long>(area_.bottom - area_.top + 1) * (area_.right - area_.left + 1) > 1000000;
    }
    // Indexing the map makes an entry for each cell that had none, so that a colour or bold can be
    // put on blank cells too. Callers check tooLarge first, since this visits every place in the
    // area, filled or not.
    template <class F> void forEachCell(F f) {
        for (long r = area_.top; r <= area_.bottom; ++r)
            for (long c = area_.left; c <= area_.right; ++c)
                f(sheet_->cells[{r, c}]);
        // The loop may have added entries that f left empty, or f may have emptied existing ones,
        // as ClearContents does; this takes them out again.
        dropEmpty(*sheet_, area_);
    }
    // The top left cell speaks for the whole area when a format is read. Null means it has no
    // entry, and callers then answer with the default format.
    const Cell* first() const {
        const auto found = sheet_->cells.find({area_.top, area_.left});
        return found == sheet_->cells.end() ? nullptr : &found->second;
    }
    // A colour as the spreadsheet program takes one: a number from 0 to 0xFFFFFF.
    static bool colourOf(const Arguments& arguments, long& colour) {
        // Converting to a double first accepts each numeric type and texts that read as numbers,
        // and lets the range be checked before narrowing to long. For example 0x00C8FF arrives as
        // 51455.0 and is stored as 51455. A VT_R8 owns no memory, so v needs no clearing.
        VARIANT v;
        VariantInit(&v);
        if (!arguments.value || FAILED(VariantChangeType(&v, arguments.value, 0, VT_R8))) return false;
        if (v.dblVal < 0 || v.dblVal > 0xFFFFFF) return false;
        colour = static_cast<long>(v.dblVal);
        return true;
    }
    std::shared_ptr<Sheet> sheet_;
    Area area_;
};

// The fill of a range. Color is its one member, so work ignores the index and looks only at put.
class InteriorObject : public Cells {
public:
    InteriorObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet,
                   Area area)
        : Cells(L"Interior", {L"Color"}, std::move(app), std::move(book), std::move(sheet), area) {}

protected:
    HRESULT work(size_t, bool put, const Arguments& arguments, VARIANT* result) override {
        // Only writing is limited: a read looks at one cell, however large the area is.
        if (put && tooLarge()) return Fail(L"too many cells for the stand-in");
        if (!put) {
            const Cell* cell = first();
            // A negative interior means that no fill was set. It reads as 0xFFFFFF, the same
            // answer as for a cell filled with white. The cast makes the result a double, the type
            // in which clients get numbers from cells as well.
            return Return(result, static_cast<double>(cell && cell->interior >= 0 ? cell->interior : 0xFFFFFF));
        }
        long colour = 0;
        if (!colourOf(arguments, colour)) return Fail(L"not a colour");
        forEachCell([colour](Cell& cell) { cell.interior = colour; });
        return S_OK;
    }
};

// The font of a range. Index 0 is Bold and index 1 is Color, after the order of the names given to
// the constructor; a new name has to go at the end or the tests in work must change with it.
class FontObject : public Cells {
public:
    FontObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet, Area area)
        : Cells(L"Font", {L"Bold", L"Color"}, std::move(app), std::move(book), std::move(sheet), area) {}

protected:
    HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        if (put && tooLarge()) return Fail(L"too many cells for the stand-in");
        const Cell* cell = first();
        if (index == 0) {
            // A cell without an entry is not bold; the test of the pointer comes first for that
            // reason.
            if (!put) return ReturnBool(result, cell && cell->bold);
            VARIANT v;
            VariantInit(&v);
            // Accepts whatever COM can turn into a truth value: a client that puts the number 1
            // gets VARIANT_TRUE and later reads true.
            if (FAILED(VariantChangeType(&v, arguments.value, 0, VT_BOOL))) return Fail(L"not a truth value");
            const bool bold = v.boolVal != VARIANT_FALSE;
            forEachCell([bold](Cell& c) { c.bold = bold; });
            return S_OK;
        }
        // 0 is black, the font colour of a cell without an entry.
        if (!put) return Return(result, static_cast<double>(cell ? cell->fontColour : 0));
        long colour = 0;
        if (!colourOf(arguments, colour)) return Fail(L"not a colour");
        forEachCell([colour](Cell& c) { c.fontColour = colour; });
        return S_OK;
    }
};

// The answer to Rows and Columns of a range, which can only be counted. It derives from Part and
// not from BookPart, so Count still works after the workbook is closed and fails only once the
// application has quit.
class LinesObject : public Part {
public:
    // count is taken when the object is made: for C1:D2 the range passes 2 for its rows and 2 for
    // its columns.
    LinesObject(const wchar_t* kind, std::shared_ptr<Application> app, long count)
        : Part(kind, {L"Count"}, std::move(app)), count_(count) {}

protected:
    HRESULT act(size_t, bool put, const Arguments&, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        return ReturnLong(result, count_);
    }

private:
    long count_;
};

// --- a range ---------------------------------------------------------------------------------------------------

class RangeObject : public Cells {
public:
    // In step with the names in the constructor, entry by entry: a name added to one list alone
    // would shift every later member to the wrong case. Value_ and CellsOf are spelled differently
    // from their members because Value and Cells are types that this class uses.
    enum Member {
        Value_,
        Value2,
        Formula,
        Text,
        Address,
        Count,
        Row,
        Column,
        Rows,
        Columns,
        Interior,
        Font,
        Copy,
        ClearContents,
        Clear,
        Select,
        Activate,
        CellsOf,
    };
    RangeObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet, Area area)
        : Cells(L"Range",
                {L"Value", L"Value2", L"Formula", L"Text", L"Address", L"Count", L"Row", L"Column", L"Rows", L"Columns",
                 L"Interior", L"Font", L"Copy", L"ClearContents", L"Clear", L"Select", L"Activate", L"Cells"},
                std::move(app), std::move(book), std::move(sheet), area) {}

    const Area& area() const { return area_; }
    const std::shared_ptr<Sheet>& sheet() const { return sheet_; }
    const std::shared_ptr<Book>& book() const { return book_; }

protected:
    HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        const long rows = area_.bottom - area_.top + 1;
        const long columns = area_.right - area_.left + 1;
        const bool single = rows == 1 && columns == 1;
        // Lists the members that visit or build every cell. The others stay usable on a whole
        // sheet, which Cells without arguments gives: Address, Count and Row need only the
        // corners, Text reads one cell, and Interior and Font check the size themselves when
        // written.
        if (tooLarge() && (put || index == Value_ || index == Value2 || index == Formula || index == Copy ||
                           index == ClearContents || index == Clear))
            return Fail(L"too many cells for the stand-in");
        if (put) {
            // The three writable members share one path, since writeCell itself tells a formula by
            // its leading "=". Putting "=A2*2" to Value or to Formula has the same effect.
            if (index != Value_ && index != Value2 && index != Formula) return DISP_E_MEMBERNOTFOUND;
            return write(*arguments.value);
        }
        switch (index) {
        case Value_:
        case Value2:
        case Formula:
            // One cell answers with a plain value, a larger area with a two-dimensional array,
            // even when it is only one row or one column. Clients have to expect both shapes.
            if (single)
                return index == Formula ? Return(result, formulaText(*sheet_, area_.top, area_.left))
                                        : Return(result, ValueOf(*sheet_, area_.top, area_.left));
            return table(result, index == Formula);
        // Reads the top left cell alone, also for a larger range, and gives the text of its
        // calculated value where Formula would give the formula.
        case Text:
            return Return(result, DisplayText(ValueOf(*sheet_, area_.top, area_.left)));
        case Address:
            return Return(result, AddressOf(area_));
        case Count:
            return ReturnLong(result, rows * columns);
        case Row:
            return ReturnLong(result, area_.top);
        case Column:
            return ReturnLong(result, area_.left);
        case Rows:
            return Return(result, new LinesObject(L"Rows", app_, rows));
        case Columns:
            return Return(result, new LinesObject(L"Columns", app_, columns));
        case Interior:
            return Return(result, new InteriorObject(app_, book_, sheet_, area_));
        case Font:
            return Return(result, new FontObject(app_, book_, sheet_, area_));
        case Copy:
            return copy(arguments);
        case ClearContents:
            // Content only: bold and colours stay, in contrast to Clear below, which resets the
            // whole cell.
            forEachCell([](Cell& cell) {
                cell.constant = Value();
                cell.formula.clear();
            });
            return S_OK;
        case Clear:
            forEachCell([](Cell& cell) { cell = Cell(); });
            return S_OK;
        // Makes the sheet the active one of its workbook but leaves the application's active
        // workbook as it is; Activate of a sheet sets both.
        case Select:
        case Activate:
            book_->activeSheet = sheet_;
            return ReturnBool(result, true);
        // Row and column count from 1 at the range's own top left: on C1:D2, Cells(2, 1) is row 1
        // + 2 - 1 = 2 and column 3 + 1 - 1 = 3, which is C2. The place may lie outside the range,
        // Cells(5, 1) gives C5, but not outside the sheet. Both numbers are required.
        case CellsOf: {
            long row = 0, column = 0;
            if (!arguments.integer(0, row) || !arguments.integer(1, column) || row < 1 || column < 1)
                return Fail(L"no such cell");
            const Area cell{area_.top + row - 1, area_.left + column - 1, area_.top + row - 1, area_.left + column - 1};
            if (cell.bottom > kMaxRow || cell.right > kMaxColumn) return Fail(L"no such cell");
            return Return(result, makeRange(app_, book_, sheet_, cell));
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Builds the array for a read of several cells. With formulas set, each element is the formula
    // text, otherwise the calculated value.
    HRESULT table(VARIANT* result, bool formulas) {
        const long rows = area_.bottom - area_.top + 1;
        const long columns = area_.right - area_.left + 1;
        // Each bound is a count followed by a lower index. Both dimensions start at 1, as clients
        // of spreadsheet ranges expect, hence the + 1 on the indices below: for C1:D2 the element
        // (2, 1) holds C2.
        SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows), 1}, {static_cast<ULONG>(columns), 1}};
        SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
        if (!array) return E_OUTOFMEMORY;
        for (long r = 0; r < rows; ++r) {
            for (long c = 0; c < columns; ++c) {
                VARIANT element;
                VariantInit(&element);
                if (formulas)
                    Return(&element, formulaText(*sheet_, area_.top + r, area_.left + c));
                else
                    Return(&element, ValueOf(*sheet_, area_.top + r, area_.left + c));
                LONG index[2] = {r + 1, c + 1};
                // The array stores its own copy of the element, so the local one is cleared on
                // each turn.
                SafeArrayPutElement(array, index, &element);
                VariantClear(&element);
            }
        }
        // The array passes to the caller here, who frees it by clearing the result.
        result->vt = VT_ARRAY | VT_VARIANT;
        result->parray = array;
        return S_OK;
    }

    // One value fills every cell; a table fills the cells it reaches, row by row.
    HRESULT write(const VARIANT& given) {
        // Only arrays of two dimensions count as tables. An array of one dimension goes on to the
        // single value path, where writeCell refuses it.
        if ((given.vt & VT_ARRAY) && given.parray && SafeArrayGetDim(given.parray) == 2) {
            // The client chooses the lower bounds, so 0-based and 1-based tables both have to
            // work. Dimension 1 is rows, dimension 2 columns; SafeArrayGetLBound and
            // SafeArrayGetUBound count dimensions from 1.
            LONG low[2] = {0, 0}, high[2] = {0, 0};
            for (UINT d = 0; d < 2; ++d) {
                SafeArrayGetLBound(given.parray, d + 1, &low[d]);
                SafeArrayGetUBound(given.parray, d + 1, &high[d]);
            }
            // Stops at the end of the range or of the table, whichever comes first. A 1-based 2 by
            // 2 table put into A1:C3 fills A1:B2: at row 3 the index 1 + 2 = 3 passes the upper
            // bound 2. Cells not reached keep their content, and a table larger than the range is
            // cut off.
            for (long r = area_.top; r <= area_.bottom && low[0] + (r - area_.top) <= high[0]; ++r) {
                for (long c = area_.left; c <= area_.right && low[1] + (c - area_.left) <= high[1]; ++c) {
                    LONG index[2] = {low[0] + (r - area_.top), low[1] + (c - area_.left)};
                    VARIANT element;
                    VariantInit(&element);
                    if (FAILED(SafeArrayGetElement(given.parray, index, &element))) return Fail(L"not a table");
                    // element is a copy owned here, so it is cleared before the outcome is looked
                    // at.
                    const bool ok = writeCell(sheet_->cells[{r, c}], element);
                    VariantClear(&element);
                    if (!ok) return Fail(L"not a cell value");
                }
            }
            dropEmpty(*sheet_, area_);
            return S_OK;
        }
        // The value is converted once into a spare cell, so an unsuitable one is refused before
        // any cell changes. Only constant and formula are then taken over, which keeps each cell's
        // own formats. A formula goes into every cell with the same text; its references are not
        // shifted.
        Cell probe;
        if (!writeCell(probe, given)) return Fail(L"not a cell value");
        forEachCell([&](Cell& cell) {
            cell.constant = probe.constant;
            cell.formula = probe.formula;
        });
        return S_OK;
    }

    // Copy(Destination): values, formulas and formats to the destination's top left cell, in any workbook.
    HRESULT copy(const Arguments& arguments) {
        if (!arguments.has(0)) return S_OK; // the clipboard: nothing to see here
        // The cast gives null both for an object of another kind, such as a sheet, and when the
        // argument is no object at all.
        RangeObject* destination = dynamic_cast<RangeObject*>(arguments.object(0));
        if (!destination) return Fail(L"the destination is not a range");
        // The check in BookPart covers the source's workbook only, and the destination may belong
        // to another one.
        if (destination->book()->closed) return Fail(L"the destination's workbook is closed");
        // The source is gathered completely before the target is erased, because the two may
        // overlap, as when A1:A3 is copied to A2. Keys are offsets from the source's corner: C5 of
        // B4:D6 is kept as (1, 1). Only cells with an entry are gathered.
        std::map<std::pair<long, long>, Cell> copied;
        for (const auto& [place, cell] : sheet_->cells)
            if (place.first >= area_.top && place.first <= area_.bottom && place.second >= area_.left &&
                place.second <= area_.right)
                copied[{place.first - area_.top, place.second - area_.left}] = cell;
        const Area& to = destination->area();
        // Only the destination's top left cell counts; the size is that of the source. A1:B2
        // copied to F4:F9 lands in F4:G5, with the last row 4 + 2 - 1 = 5.
        const Area target{to.top, to.left, to.top + area_.bottom - area_.top, to.left + area_.right - area_.left};
        // Checked before the erasing starts, so a copy that does not fit changes nothing.
        if (target.bottom > kMaxRow || target.right > kMaxColumn) return Fail(L"the copy does not fit");
        Sheet& sheet = *destination->sheet();
        // The target is emptied first so that blank source cells blank their targets: with only A1
        // filled, copying A1:A2 to C1 also clears C2.
        for (long r = target.top; r <= target.bottom; ++r)
            for (long c = target.left; c <= target.right; ++c)
                sheet.cells.erase({r, c});
        for (const auto& [offset, cell] : copied)
            sheet.cells[{target.top + offset.first, target.left + offset.second}] = cell;
        return S_OK;
    }
};

// --- a sheet and the sheets ------------------------------------------------------------------------------------

std::wstring uniqueCopyName(const Book& book, const std::wstring& name) {
    // The first copy of "Sheet1" is "Sheet1 (2)", the next "Sheet1 (3)". The suffix is added even
    // if the bare name is free in the target workbook.
    for (int n = 2;; ++n) {
        const std::wstring candidate = name + L" (" + std::to_wstring(n) + L")";
        const bool used = std::any_of(book.sheets.begin(), book.sheets.end(),
                                      [&](const std::shared_ptr<Sheet>& s) { return sameName(s->name, candidate); });
        if (!used) return candidate;
    }
}

// The counter only goes up, so the number of a deleted sheet is not used again: after Sheet2 is
// made and deleted, the next is Sheet3. The loop passes over names that a rename or a copy has
// already taken.
std::wstring newSheetName(Book& book) {
    for (;;) {
        const std::wstring candidate = L"Sheet" + std::to_wstring(++book.sheetsMade);
        const bool used = std::any_of(book.sheets.begin(), book.sheets.end(),
                                      [&](const std::shared_ptr<Sheet>& s) { return sameName(s->name, candidate); });
        if (!used) return candidate;
    }
}

// The 0-based position, or sheets.size() when the sheet is no longer in the workbook; callers
// compare with the size to tell a deleted sheet.
size_t indexOf(const Book& book, const std::shared_ptr<Sheet>& sheet) {
    return static_cast<size_t>(std::find(book.sheets.begin(), book.sheets.end(), sheet) - book.sheets.begin());
}

// One sheet as the client sees it. It shares the Sheet with its workbook, so the object outlives a
// Delete and has to find out on each call whether the sheet is still there.
class SheetObject : public BookPart {
public:
    // Same order as the names in the constructor; RangeOf and CellsOf stand for Range and Cells.
    enum Member { Name, RangeOf, CellsOf, UsedRange, Activate, Select, Copy, Index, Delete };
    SheetObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book, std::shared_ptr<Sheet> sheet)
        : BookPart(L"Sheet",
                   {L"Name", L"Range", L"Cells", L"UsedRange", L"Activate", L"Select", L"Copy", L"Index", L"Delete"},
                   std::move(app), std::move(book)),
          sheet_(std::move(sheet)) {}

    const std::shared_ptr<Sheet>& sheet() const { return sheet_; }
    const std::shared_ptr<Book>& book() const { return book_; }

protected:
    HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        // Comes before every member, reads included. The shared pointer keeps a deleted sheet's
        // data alive, so without this test the client could go on using it.
        if (indexOf(*book_, sheet_) >= book_->sheets.size()) return Fail(L"the sheet was deleted");
        if (put) return index == Name ? rename(*arguments.value) : DISP_E_MEMBERNOTFOUND;
        switch (index) {
        case Name:
            return Return(result, sheet_->name);
        // Range takes one area, or two whose enclosing block is meant. The corners may come in any
        // order: "B2:C3" with "A5" gives rows 2 to 5 and columns 1 to 3, so A2:C5.
        case RangeOf: {
            std::wstring first, second;
            Area area, other;
            if (!arguments.text(0, first) || !ParseArea(first, area)) return Fail(L"no such range");
            if (arguments.has(1)) {
                if (!arguments.text(1, second) || !ParseArea(second, other)) return Fail(L"no such range");
                area = {std::min(area.top, other.top), std::min(area.left, other.left),
                        std::max(area.bottom, other.bottom), std::max(area.right, other.right)};
            }
            return Return(result, makeRange(app_, book_, sheet_, area));
        }
        case CellsOf: {
            // The whole sheet costs nothing here, since a range is only four numbers; the size
            // limit applies once its cells are read or written.
            if (!arguments.has(0)) return Return(result, makeRange(app_, book_, sheet_, {1, 1, kMaxRow, kMaxColumn}));
            long row = 0, column = 0;
            if (!arguments.integer(0, row) || !arguments.integer(1, column) || row < 1 || row > kMaxRow || column < 1 ||
                column > kMaxColumn)
                return Fail(L"no such cell");
            return Return(result, makeRange(app_, book_, sheet_, {row, column, row, column}));
        }
        // The smallest block around all cells that hold something. Rows count from 1, so a top of
        // 0 marks that none was found yet. With D1 and B2 filled, the block starts as D1:D1 and
        // grows to B1:D2. An empty sheet answers A1.
        case UsedRange: {
            Area used{0, 0, 0, 0};
            for (const auto& [place, cell] : sheet_->cells) {
                if (!cell.holdsSomething()) continue;
                if (used.top == 0) used = {place.first, place.second, place.first, place.second};
                used = {std::min(used.top, place.first), std::min(used.left, place.second),
                        std::max(used.bottom, place.first), std::max(used.right, place.second)};
            }
            if (used.top == 0) used = {1, 1, 1, 1};
            return Return(result, makeRange(app_, book_, sheet_, used));
        }
        case Activate:
        case Select:
            book_->activeSheet = sheet_;
            app_->active = book_;
            return S_OK;
        case Copy:
            return copy(arguments, result);
        case Index:
            return ReturnLong(result, static_cast<long>(indexOf(*book_, sheet_) + 1));
        case Delete:
            // ActiveSheet falls back on the first sheet of the workbook, so the list must not
            // become empty.
            if (book_->sheets.size() < 2) return Fail(L"a workbook keeps one sheet at least");
            // Takes the sheet out of the list only. This object and others on the same sheet still
            // own it, and the workbook's weak pointer to its active sheet can still find it, which
            // is why readers of activeSheet also check indexOf.
            book_->sheets.erase(book_->sheets.begin() + static_cast<long>(indexOf(*book_, sheet_)));
            return ReturnBool(result, true);
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    HRESULT rename(const VARIANT& given) {
        VARIANT v;
        VariantInit(&v);
        // Other types are turned into text, so the number 2024 gives the name "2024". v then owns
        // a string, which is cleared as soon as it has been copied.
        if (FAILED(VariantChangeType(&v, const_cast<VARIANT*>(&given), 0, VT_BSTR))) return Fail(L"not a name");
        const std::wstring name(v.bstrVal, SysStringLen(v.bstrVal));
        VariantClear(&v);
        // The limits a spreadsheet puts on sheet names: 1 to 31 characters, and none of those with
        // a meaning in references or paths. 31 characters pass, 32 fail.
        if (name.empty() || name.size() > 31 || name.find_first_of(L"[]:*?/\\") != std::wstring::npos)
            return Fail(L"not a sheet name");
        // The sheet itself is left out of the comparison; otherwise changing only the case of its
        // name, "sheet1" to "Sheet1", would be refused.
        for (const auto& other : book_->sheets)
            if (other != sheet_ && sameName(other->name, name)) return Fail(L"the name is taken");
        sheet_->name = name;
        return S_OK;
    }

    // Copy(Before, After): a copy beside the sheet given (of this or another workbook), or in a new workbook.
    HRESULT copy(const Arguments& arguments, VARIANT*) {
        SheetObject* before = dynamic_cast<SheetObject*>(arguments.object(0));
        SheetObject* after = dynamic_cast<SheetObject*>(arguments.object(1));
        // A null pointer alone could mean an argument left out or one of the wrong kind; has tells
        // them apart, and only the second is an error.
        if ((arguments.has(0) && !before) || (arguments.has(1) && !after)) return Fail(L"not a sheet");
        // Copies the Sheet itself and not the pointer, so the new sheet has its own cells and
        // later writes to one do not show in the other.
        auto copied = std::make_shared<Sheet>(*sheet_);
        std::shared_ptr<Book> target;
        if (before || after) {
            // With both given, Before wins and After is ignored.
            SheetObject* place = before ? before : after;
            target = place->book();
            // The place may be in another workbook, which the check in BookPart has not looked at.
            if (target->closed) return Fail(L"the workbook is closed");
            copied->name = uniqueCopyName(*target, sheet_->name);
            // For a place at index 1, Before inserts at 1 and pushes it back, After inserts at 2.
            const size_t at = indexOf(*target, place->sheet()) + (before ? 0 : 1);
            target->sheets.insert(target->sheets.begin() + static_cast<long>(at), copied);
        } else {
            // In a workbook of its own the copy keeps its name, as nothing there can clash with
            // it. The count of sheets made starts at 1, so a sheet added later tries Sheet2 first.
            // The new workbook becomes the application's active one; a copy placed beside another
            // sheet leaves that unchanged.
            target = std::make_shared<Book>();
            target->name = L"Book" + std::to_wstring(++app_->booksMade);
            target->sheets.push_back(copied);
            target->sheetsMade = 1;
            app_->books.push_back(target);
            app_->active = target;
        }
        target->activeSheet = copied;
        return S_OK; // a sub: no value
    }

    std::shared_ptr<Sheet> sheet_;
};

// The collection behind both Sheets and Worksheets of a workbook. It keeps no list of its own but
// reads the workbook's on each call, so it follows additions and deletions.
class SheetsObject : public BookPart {
public:
    enum Member { Count, Item, Add };
    SheetsObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book)
        : BookPart(L"Sheets", {L"Count", L"Item", L"Add"}, std::move(app), std::move(book)) {}

protected:
    HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        switch (index) {
        case Count:
            return ReturnLong(result, static_cast<long>(book_->sheets.size()));
        case Item: {
            long number = 0;
            std::wstring name;
            // A text is always a name and a number always a position: Item("2") looks for a sheet
            // called 2, Item(2) takes the second one. The type is tested on the argument as it
            // came, before any conversion can blur the two.
            if (arguments.positional.size() == 1 && arguments.positional[0]->vt == VT_BSTR && arguments.text(0, name)) {
                for (const auto& sheet : book_->sheets)
                    if (sameName(sheet->name, name)) return Return(result, makeSheet(app_, book_, sheet));
                return Fail(L"no such sheet");
            }
            // Positions count from 1, so with three sheets 1 to 3 are valid and 3 is index 2 of
            // the vector.
            if (!arguments.integer(0, number) || number < 1 || number > static_cast<long>(book_->sheets.size()))
                return Fail(L"no such sheet");
            return Return(result, makeSheet(app_, book_, book_->sheets[static_cast<size_t>(number - 1)]));
        }
        case Add: {
            // Add(Before, After, Count): before the sheet given, after it, or before the active sheet.
            SheetObject* before = dynamic_cast<SheetObject*>(arguments.object(0));
            SheetObject* after = dynamic_cast<SheetObject*>(arguments.object(1));
            if ((arguments.has(0) && !before) || (arguments.has(1) && !after)) return Fail(L"not a sheet");
            // Each workbook is one shared Book, so comparing the pointers tells whether the sheet
            // belongs here. Its position means nothing in another workbook's list.
            if ((before && before->book() != book_) || (after && after->book() != book_))
                return Fail(L"a sheet of another workbook");
            // At least one sheet is made, which also means that added is not null after the loop.
            long count = 1;
            if (arguments.has(2) && (!arguments.integer(2, count) || count < 1)) return Fail(L"not a count");
            // Stays at the front when neither a place nor an active sheet is known. An active
            // sheet that has been deleted but is still held by a client yields the size of the
            // list, so the new sheets go to the end.
            size_t at = 0;
            if (before)
                at = indexOf(*book_, before->sheet());
            else if (after)
                at = indexOf(*book_, after->sheet()) + 1;
            else if (auto active = book_->activeSheet.lock())
                at = std::min(indexOf(*book_, active), book_->sheets.size());
            std::shared_ptr<Sheet> added;
            // Each sheet goes in at the same place, so the later ones stand before the earlier:
            // adding 2 before Sheet1 gives Sheet3, Sheet2, Sheet1. The last one made becomes
            // active and is the one returned.
            for (long n = 0; n < count; ++n) {
                added = std::make_shared<Sheet>();
                added->name = newSheetName(*book_);
                book_->sheets.insert(book_->sheets.begin() + static_cast<long>(at), added);
            }
            book_->activeSheet = added;
            return Return(result, makeSheet(app_, book_, added));
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

// --- a workbook and the workbooks --------------------------------------------------------------------------------

std::wstring absolutePath(const std::wstring& path) {
    // Relative names are resolved against the current folder of this process, not the client's.
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small; in
    // both cases the path is used as given.
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(full) : path;
}

// Clients may hold the workbook, its sheets and ranges beyond this point; the flag is what makes
// their calls fail from now on. Nothing is saved here, so a caller that wants the changes kept
// saves first.
void closeBook(Application& app, const std::shared_ptr<Book>& book) {
    book->closed = true;
    app.books.erase(std::remove(app.books.begin(), app.books.end(), book), app.books.end());
    // When the active workbook goes, the last one left in the list takes its place: with A, B and
    // C open and C active, closing C makes B active, while closing A leaves C active.
    if (app.active.lock() == book || app.active.expired())
        app.active = app.books.empty() ? std::weak_ptr<Book>() : app.books.back();
}

// One open workbook. Besides the usual members it has Hang and Crash, with which a test makes the
// server fall silent or die in the middle of a call.
class WorkbookObject : public BookPart {
public:
    // Same order as the names in the constructor. Worksheets and Sheets are two names for one
    // collection.
    enum Member {
        Worksheets,
        Sheets,
        SaveAs,
        Save,
        Close,
        Activate,
        Name,
        FullName,
        Password,
        WritePassword,
        ActiveSheet,
        Hang,
        Crash,
    };
    WorkbookObject(std::shared_ptr<Application> app, std::shared_ptr<Book> book)
        : BookPart(L"Workbook",
                   {L"Worksheets", L"Sheets", L"SaveAs", L"Save", L"Close", L"Activate", L"Name", L"FullName",
                    L"Password", L"WritePassword", L"ActiveSheet", L"Hang", L"Crash"},
                   std::move(app), std::move(book)) {}

protected:
    HRESULT work(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        if (put) {
            std::wstring text;
            VARIANT v;
            VariantInit(&v);
            // The index is tested first, so conversion is tried only for the two passwords, the
            // only properties of a workbook that can be written. A value that cannot become text
            // is answered like an unknown property.
            if ((index != Password && index != WritePassword) ||
                FAILED(VariantChangeType(&v, arguments.value, 0, VT_BSTR)))
                return DISP_E_MEMBERNOTFOUND;
            text.assign(v.bstrVal, SysStringLen(v.bstrVal));
            VariantClear(&v);
            (index == Password ? book_->password : book_->writePassword) = text;
            return S_OK;
        }
        switch (index) {
        case Worksheets:
        case Sheets:
            return Return(result, new SheetsObject(app_, book_));
        case SaveAs: {
            std::wstring path, password;
            if (!arguments.text(0, path) || path.empty()) return Fail(L"no file name");
            // The password is the third argument; the second, the file format, is not looked at.
            // It is set before saving so that SaveBook sees the workbook with it. Left out, the
            // present password stays.
            if (arguments.text(2, password)) book_->password = password;
            return saveTo(absolutePath(path));
        }
        case Save:
            // A workbook from Add has no path until SaveAs or a saving Close gives it one.
            if (book_->path.empty()) return Fail(L"the workbook has no file yet");
            return saveTo(book_->path);
        case Close: {
            // Close(SaveChanges, Filename). Without the first argument nothing is saved and
            // changes are dropped without asking; the file name then has no effect.
            bool save = false;
            std::wstring path = book_->path;
            if (arguments.has(0) && !arguments.truth(0, save)) return Fail(L"not a truth value");
            if (arguments.has(1) && arguments.text(1, path)) path = absolutePath(path);
            if (save) {
                if (path.empty()) return Fail(L"the workbook has no file yet");
                // A failed save returns before closeBook, so the workbook stays open and its
                // content is not lost.
                const HRESULT saved = saveTo(path);
                if (FAILED(saved)) return saved;
            }
            closeBook(*app_, book_);
            return ReturnBool(result, true);
        }
        case Activate:
            app_->active = book_;
            return S_OK;
        case Name:
            return Return(result, book_->name);
        case FullName:
            return Return(result, book_->path.empty() ? book_->name : book_->path);
        case Password:
            // Tells only whether a password is set: always eight asterisks, whatever its length,
            // and an empty text for none.
            return Return(result, std::wstring(book_->password.empty() ? L"" : L"********"));
        case WritePassword:
            return Return(result, std::wstring(book_->writePassword.empty() ? L"" : L"********"));
        case ActiveSheet: {
            std::shared_ptr<Sheet> sheet = book_->activeSheet.lock();
            // Add does not set an active sheet, so a new workbook answers with its first one. A
            // deleted sheet may still be found by lock when a client holds it, hence the second
            // test.
            if (!sheet || indexOf(*book_, sheet) >= book_->sheets.size()) sheet = book_->sheets.front();
            return Return(result, makeSheet(app_, book_, sheet));
        }
        case Hang:
            // A server that stops answering: the call never comes back (the test ends the process).
            Log(L"hang");
            // Ten minutes, far beyond the limits the tests set. The server runs in a
            // single-threaded apartment and Sleep handles no messages, so calls on all its other
            // objects wait as well.
            Sleep(600000);
            return S_OK;
        case Crash:
            Log(L"crash");
            // Ends the process at once: no objects are released and no "exit" reaches the log, so
            // the entry above is the last trace. The client's call breaks off without an answer.
            TerminateProcess(GetCurrentProcess(), 3);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Path and name change only after the file is written; a failed save leaves the workbook under
    // its old ones. Without a separator find_last_of gives npos, and npos + 1 wraps to 0, which
    // takes the whole path as the name.
    HRESULT saveTo(const std::wstring& path) {
        if (!SaveBook(*book_, path)) return Fail(L"the file cannot be written");
        book_->path = path;
        book_->name = path.substr(path.find_last_of(L"\\/") + 1);
        return S_OK;
    }
};

// The application's collection of open workbooks. It is no BookPart, since it belongs to no single
// workbook and has to work when none is open.
class WorkbooksObject : public Part {
public:
    enum Member { Open, Add, Item, Count, Close };
    explicit WorkbooksObject(std::shared_ptr<Application> app)
        : Part(L"Workbooks", {L"Open", L"Add", L"Item", L"Count", L"Close"}, std::move(app)) {}

protected:
    HRESULT act(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        if (put) return DISP_E_MEMBERNOTFOUND;
        switch (index) {
        case Open: {
            // Open(Filename, UpdateLinks, ReadOnly, Format, Password, WriteResPassword, IgnoreReadOnlyRecommended)
            std::wstring path, password, whyNot;
            if (!arguments.text(0, path)) return Fail(L"no file name");
            std::shared_ptr<Book> book = LoadBook(absolutePath(path), whyNot);
            if (!book) return Fail(whyNot.c_str());
            // A password left out stays empty and then fails the comparison below if the file has
            // one. Of the arguments listed above, only the file name and this one are read.
            arguments.text(4, password);
            if (!book->password.empty() && password != book->password) return Fail(L"the password is not correct");
            // Only now does the workbook join the list, so one that could not be loaded or was
            // refused for its password is never counted or found by Item.
            app_->books.push_back(book);
            app_->active = book;
            return Return(result, makeBook(app_, book));
        }
        case Add: {
            auto book = std::make_shared<Book>();
            // The number goes up with each workbook made and is not reused: after Book1 is closed
            // the next one is Book2.
            book->name = L"Book" + std::to_wstring(++app_->booksMade);
            auto sheet = std::make_shared<Sheet>();
            sheet->name = L"Sheet1";
            book->sheets.push_back(sheet);
            // Accounts for the Sheet1 just made, so that newSheetName goes on with Sheet2.
            book->sheetsMade = 1;
            app_->books.push_back(book);
            app_->active = book;
            return Return(result, makeBook(app_, book));
        }
        case Item: {
            long number = 0;
            std::wstring name;
            // As with sheets, a text is a name and a number a position. saveTo changes the name:
            // Book1 saved as fruit.xlsx is from then on found as "fruit.xlsx".
            if (arguments.positional.size() == 1 && arguments.positional[0]->vt == VT_BSTR && arguments.text(0, name)) {
                for (const auto& book : app_->books)
                    if (sameName(book->name, name)) return Return(result, makeBook(app_, book));
                return Fail(L"no such workbook");
            }
            if (!arguments.integer(0, number) || number < 1 || number > static_cast<long>(app_->books.size()))
                return Fail(L"no such workbook");
            return Return(result, makeBook(app_, app_->books[static_cast<size_t>(number - 1)]));
        }
        case Count:
            return ReturnLong(result, static_cast<long>(app_->books.size()));
        case Close:
            while (!app_->books.empty())
                closeBook(*app_, app_->books.back());
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

// --- the application -------------------------------------------------------------------------------------------

class ApplicationObject : public Object {
public:
    // Same order as the names in the constructor. The first three are settings that can be read
    // and written; the rest can only be read or called.
    enum Member {
        Visible,
        DisplayAlerts,
        ScreenUpdating,
        Workbooks,
        ActiveWorkbook,
        ActiveSheet,
        Quit,
        Hwnd,
        Name,
    };
    // Derives from Object directly and checks quit itself, being the object that sets it. All
    // parts made from here share the same Application, which is how they learn of the quit.
    explicit ApplicationObject(std::shared_ptr<Application> app)
        : Object(L"Application", {L"Visible", L"DisplayAlerts", L"ScreenUpdating", L"Workbooks", L"ActiveWorkbook",
                                  L"ActiveSheet", L"Quit", L"Hwnd", L"Name"}),
          app_(std::move(app)) {}

protected:
    HRESULT member(size_t index, bool put, const Arguments& arguments, VARIANT* result) override {
        // Holds for Quit too: a second Quit is a failed call.
        if (app_->quit) return Fail(L"the application has quit");
        // Points to the flag behind a setting and is null for every other member. The null pointer
        // serves as the test below, both for refusing a write and for going on to the switch.
        bool* setting = index == Visible          ? &app_->visible
                        : index == DisplayAlerts  ? &app_->displayAlerts
                        : index == ScreenUpdating ? &app_->screenUpdating
                                                  : nullptr;
        if (put) {
            VARIANT v;
            VariantInit(&v);
            if (!setting) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(VariantChangeType(&v, arguments.value, 0, VT_BOOL))) return Fail(L"not a truth value");
            *setting = v.boolVal != VARIANT_FALSE;
            return S_OK;
        }
        if (setting) return ReturnBool(result, *setting);
        switch (index) {
        case Workbooks:
            return Return(result, new WorkbooksObject(app_));
        case ActiveWorkbook: {
            const std::shared_ptr<Book> book = app_->active.lock();
            // No open workbook is an answer, not an error: the call succeeds with a null object.
            // The cast picks the form of Return that takes an object.
            if (!book || book->closed) return Return(result, static_cast<IDispatch*>(nullptr));
            return Return(result, makeBook(app_, book));
        }
        case ActiveSheet: {
            const std::shared_ptr<Book> book = app_->active.lock();
            if (!book || book->closed) return Return(result, static_cast<IDispatch*>(nullptr));
            std::shared_ptr<Sheet> sheet = book->activeSheet.lock();
            if (!sheet || indexOf(*book, sheet) >= book->sheets.size()) sheet = book->sheets.front();
            return Return(result, makeSheet(app_, book, sheet));
        }
        case Quit:
            // Open workbooks go without a word; the process ends when its last object is let go.
            app_->quit = true;
            while (!app_->books.empty())
                closeBook(*app_, app_->books.back());
            // The tests look for this word in the log to learn whether the client told the
            // application to quit before letting go of it.
            Log(L"quit");
            return S_OK;
        case Hwnd:
            // Window handles have only 32 significant bits even in 64-bit processes, so the
            // narrowing to long loses nothing.
            return ReturnLong(result, static_cast<long>(reinterpret_cast<INT_PTR>(app_->window)));
        case Name:
            return Return(result, std::wstring(L"Rendavoxil spreadsheet stand-in"));
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    std::shared_ptr<Application> app_;
};

// This and the two functions below stand after the classes because new needs their full
// definitions. Each makes a fresh object that shares the state passed in and copies none of it.
IDispatch* makeBook(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book) {
    return new WorkbookObject(app, book);
}

IDispatch* makeSheet(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book,
                     const std::shared_ptr<Sheet>& sheet) {
    return new SheetObject(app, book, sheet);
}

IDispatch* makeRange(const std::shared_ptr<Application>& app, const std::shared_ptr<Book>& book,
                     const std::shared_ptr<Sheet>& sheet, const Area& area) {
    return new RangeObject(app, book, sheet, area);
}

} // namespace

// The way in from the class factory. The object comes with one reference that belongs to the
// caller: CreateInstance asks it for the wanted interface and then releases its own hold, leaving
// the client's.
IDispatch* MakeApplication(std::shared_ptr<Application> application) {
    return new ApplicationObject(std::move(application));
}

} // namespace standin
