// The values that cross an automation call, in plain C++: empty, truth values, integers, doubles, texts, dates,
// objects (by the number their apartment keeps them under) and tables of values; and their VARIANT forms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <oaidl.h>

using ComObjectId = std::uint64_t;

struct ComValue {
    enum class Kind { Empty, Boolean, Integer, Real, Text, Date, Object, Rows };
    Kind kind = Kind::Empty;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0; // a Real, or a Date as an OLE date (days since 1899-12-30)
    std::wstring text;
    ComObjectId object = 0;
    std::vector<std::vector<ComValue>> rows; // a range's values, row by row

    static ComValue of(bool value);
    static ComValue of(std::int64_t value);
    static ComValue of(int value) { return of(static_cast<std::int64_t>(value)); }
    static ComValue of(double value);
    static ComValue of(std::wstring value);
    static ComValue ofObject(ComObjectId id);
    static ComValue ofRows(std::vector<std::vector<ComValue>> rows);

    bool operator==(const ComValue& other) const;
    bool operator!=(const ComValue& other) const { return !(*this == other); }
};

// Into a VARIANT (out is initialised here): integers as VT_I4 when they fit, else VT_R8; texts as BSTR; objects as
// VT_DISPATCH with a reference of their own; rows as a two-dimensional SAFEARRAY of VARIANT counted from 1.
// False (out left empty) when an object is not one that objectOf knows.
bool ToVariant(const ComValue& value, VARIANT& out, const std::function<IDispatch*(ComObjectId)>& objectOf);

// Out of a VARIANT (not changed; references passed on in it are the caller's to clear): every integer type as
// Integer, VT_R4, VT_R8, VT_CY and VT_DECIMAL as Real, VT_DATE as Date, interfaces that speak IDispatch as Object
// (adopt takes a reference of its own and names it), arrays of one or two dimensions as Rows. A cell's error
// value (VT_ERROR in the automation range) reads as the spreadsheet shows it ("#DIV/0!"); any other VT_ERROR, a
// missing argument among them, is Empty.
ComValue FromVariant(const VARIANT& in, const std::function<ComObjectId(IDispatch*)>& adopt);

// The text a spreadsheet shows for one of its error values (xlErrDiv0 2007 and the others); empty for other codes.
std::wstring SpreadsheetErrorText(long code);
