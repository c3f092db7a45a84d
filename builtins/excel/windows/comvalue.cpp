/*
 * Converts between ComValue, a tagged value that holds objects as numbers, and the VARIANTs that
 * automation calls pass. ToVariant fills a VARIANT for a call and FromVariant reads one that came
 * back; tables go through two-dimensional or one-dimensional SAFEARRAYs, whose elements run
 * through the same two functions again. Interface pointers never enter a ComValue: the callers'
 * objectOf and adopt functions translate between pointer and number. A VARIANT filled by ToVariant
 * owns its string, array or reference, so the caller has to clear it.
 */
#include "comvalue.h"

#include <oleauto.h>

#include <algorithm>

#include <limits>

// Each factory sets the kind and the one field that belongs to it; readers must look at the kind
// first, since the other fields carry no meaning.
ComValue ComValue::of(bool value) {
    ComValue v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    return v;
}

ComValue ComValue::of(std::int64_t value) {
    ComValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

ComValue ComValue::of(double value) {
    ComValue v;
    v.kind = Kind::Real;
    v.real = value;
    return v;
}

ComValue ComValue::of(std::wstring value) {
    ComValue v;
    v.kind = Kind::Text;
    v.text = std::move(value);
    return v;
}

// Holds the number only, with no reference to the object behind it.
ComValue ComValue::ofObject(ComObjectId id) {
    ComValue v;
    v.kind = Kind::Object;
    v.object = id;
    return v;
}

ComValue ComValue::ofRows(std::vector<std::vector<ComValue>> rows) {
    ComValue v;
    v.kind = Kind::Rows;
    v.rows = std::move(rows);
    return v;
}

// Values of different kinds are never equal, so the integer 1 differs from the real 1.0, and a
// date from a real with the same number. Rows compare cell by cell through this operator again,
// and a NaN makes a value unequal to itself.
bool ComValue::operator==(const ComValue& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
    case Kind::Empty:
        return true;
    case Kind::Boolean:
        return boolean == other.boolean;
    case Kind::Integer:
        return integer == other.integer;
    case Kind::Real:
    case Kind::Date:
        return real == other.real;
    case Kind::Text:
        return text == other.text;
    case Kind::Object:
        return object == other.object;
    case Kind::Rows:
        return rows == other.rows;
    }
    return false;
}

namespace {

// FACILITY_CONTROL errors carry a spreadsheet's error values: 0x800A0000 plus the value's number.
constexpr unsigned long kControlErrors = 0x800A0000;

// Builds a rectangular array with lower bounds of 1 from rows that may differ in length. Rows of 3
// and 1 cells give a 2 by 3 array in which the last two cells of the second row stay VT_EMPTY, as
// SafeArrayCreate leaves them. One cell that cannot be converted fails the whole table.
bool rowsToVariant(const std::vector<std::vector<ComValue>>& rows, VARIANT& out,
                   const std::function<IDispatch*(ComObjectId)>& objectOf) {
    ULONG columns = 0;
    for (const auto& row : rows)
        columns = std::max<ULONG>(columns, static_cast<ULONG>(row.size()));
    SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(rows.size()), 1}, {columns, 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    if (!array) return false;
    for (ULONG r = 0; r < rows.size(); ++r) {
        for (ULONG c = 0; c < rows[r].size(); ++c) {
            VARIANT element;
            // A failed ToVariant leaves the element VT_EMPTY, so only the array has to be freed
            // here.
            if (!ToVariant(rows[r][c], element, objectOf)) {
                SafeArrayDestroy(array);
                return false;
            }
            LONG index[2] = {static_cast<LONG>(r + 1), static_cast<LONG>(c + 1)};
            const HRESULT put = SafeArrayPutElement(array, index, &element); // copies the element
            // The array has its own copy by now; without this the element's string or object
            // reference would leak, once per cell.
            VariantClear(&element);
            if (FAILED(put)) {
                SafeArrayDestroy(array);
                return false;
            }
        }
    }
    // Set only once the array is complete, so that on failure out stays the VT_EMPTY it was
    // initialised to and owns nothing.
    out.vt = VT_ARRAY | VT_VARIANT;
    out.parray = array;
    return true;
}

// Reads one element as a ComValue; a failed read or an element type not listed below gives Empty,
// so one bad cell does not lose the table.
ComValue elementOf(SAFEARRAY* array, VARTYPE type, LONG* index, const std::function<ComObjectId(IDispatch*)>& adopt) {
    VARIANT element;
    VariantInit(&element);
    if (type == VT_VARIANT) {
        if (FAILED(SafeArrayGetElement(array, index, &element))) return ComValue();
    } else {
        // Arrays of a plain type: the element read into a VARIANT of that type.
        if (type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN || type == VT_BOOL || type == VT_I2 ||
            type == VT_I4 || type == VT_R4 || type == VT_R8 || type == VT_DATE || type == VT_I1 || type == VT_UI1 ||
            type == VT_UI2 || type == VT_UI4 || type == VT_INT || type == VT_UINT || type == VT_ERROR ||
            type == VT_CY || type == VT_I8 || type == VT_UI8) {
            // The type is set first because SafeArrayGetElement writes just the bare value into
            // the union, and FromVariant picks the union member by vt.
            element.vt = type;
            if (FAILED(SafeArrayGetElement(array, index, &element.byref))) {
                element.vt = VT_EMPTY;
                return ComValue();
            }
        } else {
            return ComValue();
        }
    }
    // Converted before the clear, which frees the copied string or drops the copied reference.
    ComValue value = FromVariant(element, adopt);
    VariantClear(&element);
    return value;
}

// A one-dimensional array becomes a single row, a two-dimensional one a row per first index; more
// dimensions give Empty. The array's own bounds are walked, so 0-based and 1-based arrays yield
// the same rows. An empty one-dimensional array still gives one row, without cells.
ComValue rowsFromArray(SAFEARRAY* array, VARTYPE type, const std::function<ComObjectId(IDispatch*)>& adopt) {
    const UINT dimensions = SafeArrayGetDim(array);
    if (dimensions < 1 || dimensions > 2) return ComValue();
    LONG low[2] = {0, 0};
    LONG high[2] = {-1, 0};
    for (UINT d = 0; d < dimensions; ++d) {
        if (FAILED(SafeArrayGetLBound(array, d + 1, &low[d])) || FAILED(SafeArrayGetUBound(array, d + 1, &high[d])))
            return ComValue();
    }
    std::vector<std::vector<ComValue>> rows;
    if (dimensions == 1) {
        std::vector<ComValue> row;
        for (LONG i = low[0]; i <= high[0]; ++i)
            row.push_back(elementOf(array, type, &i, adopt));
        rows.push_back(std::move(row));
    } else {
        for (LONG r = low[0]; r <= high[0]; ++r) {
            std::vector<ComValue> row;
            for (LONG c = low[1]; c <= high[1]; ++c) {
                LONG index[2] = {r, c};
                row.push_back(elementOf(array, type, index, adopt));
            }
            rows.push_back(std::move(row));
        }
    }
    return ComValue::ofRows(std::move(rows));
}

} // namespace

// On false, out is VT_EMPTY and needs no clearing.
bool ToVariant(const ComValue& value, VARIANT& out, const std::function<IDispatch*(ComObjectId)>& objectOf) {
    VariantInit(&out);
    switch (value.kind) {
    case ComValue::Kind::Empty:
        return true;
    case ComValue::Kind::Boolean:
        out.vt = VT_BOOL;
        out.boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case ComValue::Kind::Integer:
        // 3000000000 does not fit a 32-bit LONG and goes out as the double 3000000000.0; beyond
        // 2^53 such a double may be rounded.
        if (value.integer >= std::numeric_limits<LONG>::min() && value.integer <= std::numeric_limits<LONG>::max()) {
            out.vt = VT_I4;
            out.lVal = static_cast<LONG>(value.integer);
        } else { // wider than a Long: spreadsheets keep numbers as doubles anyway
            out.vt = VT_R8;
            out.dblVal = static_cast<double>(value.integer);
        }
        return true;
    case ComValue::Kind::Real:
        out.vt = VT_R8;
        out.dblVal = value.real;
        return true;
    case ComValue::Kind::Date:
        out.vt = VT_DATE;
        out.date = value.real;
        return true;
    case ComValue::Kind::Text:
        // The length is passed explicitly, so embedded null characters survive. The type is set
        // only after the allocation succeeded.
        out.bstrVal = SysAllocStringLen(value.text.data(), static_cast<UINT>(value.text.size()));
        if (!out.bstrVal) return false;
        out.vt = VT_BSTR;
        return true;
    case ComValue::Kind::Object: {
        IDispatch* object = objectOf ? objectOf(value.object) : nullptr;
        if (!object) return false;
        // VariantClear releases one reference, so the VARIANT needs its own beside the one
        // objectOf's owner keeps.
        object->AddRef();
        out.vt = VT_DISPATCH;
        out.pdispVal = object;
        return true;
    }
    case ComValue::Kind::Rows:
        return rowsToVariant(value.rows, out, objectOf);
    }
    return false;
}

// Leaves in untouched. The caller may clear it right afterwards, so adopt must take its own
// reference to an object it keeps.
ComValue FromVariant(const VARIANT& in, const std::function<ComObjectId(IDispatch*)>& adopt) {
    // By-reference values are first copied to plain ones, since the flag combined with a type
    // would match no case below.
    if (in.vt & VT_BYREF) {
        VARIANT plain;
        VariantInit(&plain);
        if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(&in)))) return ComValue();
        ComValue value = FromVariant(plain, adopt);
        VariantClear(&plain);
        return value;
    }
    // The mask strips the array flag: VT_ARRAY | VT_VARIANT, 0x200C, leaves 0x000C, the element
    // type.
    if (in.vt & VT_ARRAY) return in.parray ? rowsFromArray(in.parray, in.vt & VT_TYPEMASK, adopt) : ComValue();
    switch (in.vt) {
    case VT_BOOL:
        return ComValue::of(in.boolVal != VARIANT_FALSE);
    case VT_I1:
        return ComValue::of(static_cast<std::int64_t>(in.cVal));
    case VT_UI1:
        return ComValue::of(static_cast<std::int64_t>(in.bVal));
    case VT_I2:
        return ComValue::of(static_cast<std::int64_t>(in.iVal));
    case VT_UI2:
        return ComValue::of(static_cast<std::int64_t>(in.uiVal));
    case VT_I4:
        return ComValue::of(static_cast<std::int64_t>(in.lVal));
    case VT_UI4:
        return ComValue::of(static_cast<std::int64_t>(in.ulVal));
    case VT_INT:
        return ComValue::of(static_cast<std::int64_t>(in.intVal));
    case VT_UINT:
        return ComValue::of(static_cast<std::int64_t>(in.uintVal));
    case VT_I8:
        return ComValue::of(static_cast<std::int64_t>(in.llVal));
    case VT_UI8:
        // Above the signed 64-bit maximum a cast would turn negative, so the value becomes a
        // double.
        if (in.ullVal > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max()))
            return ComValue::of(static_cast<double>(in.ullVal));
        return ComValue::of(static_cast<std::int64_t>(in.ullVal));
    case VT_R4:
        return ComValue::of(static_cast<double>(in.fltVal));
    case VT_R8:
        return ComValue::of(in.dblVal);
    case VT_CY:
    // Neither type has a counterpart in ComValue, so OLE converts them to a double; a currency
    // stored as 12500 ten-thousandths becomes 1.25.
    case VT_DECIMAL: {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&in), 0, VT_R8))) return ComValue();
        return ComValue::of(number.dblVal);
    }
    case VT_DATE: {
        ComValue value;
        value.kind = ComValue::Kind::Date;
        value.real = in.date;
        return value;
    }
    case VT_BSTR:
        // A null BSTR counts as an empty string, and the stored length keeps embedded nulls.
        return ComValue::of(in.bstrVal ? std::wstring(in.bstrVal, SysStringLen(in.bstrVal)) : std::wstring());
    case VT_DISPATCH:
        if (!in.pdispVal || !adopt) return ComValue();
        return ComValue::ofObject(adopt(in.pdispVal));
    case VT_UNKNOWN: {
        if (!in.punkVal || !adopt) return ComValue();
        IDispatch* dispatch = nullptr;
        if (FAILED(in.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
            return ComValue();
        const ComObjectId id = adopt(dispatch);
        // Gives back the reference QueryInterface added; the VT_DISPATCH case has none of its own
        // to return.
        dispatch->Release();
        return ComValue::ofObject(id);
    }
    case VT_ERROR: {
        // 0x800A07FA has the prefix 0x800A0000 and the low word 0x07FA, 2042, which gives "#N/A".
        // Other codes, such as 0x80020004, give Empty. The text is an ordinary Text value, no
        // different from a cell holding those characters.
        const std::wstring text = (static_cast<unsigned long>(in.scode) & 0xFFFF0000UL) == kControlErrors
                                      ? SpreadsheetErrorText(in.scode & 0xFFFF)
                                      : std::wstring();
        return text.empty() ? ComValue() : ComValue::of(text);
    }
    default:
        return ComValue();
    }
}

// An empty result means the code is unknown; FromVariant relies on that to return Empty.
std::wstring SpreadsheetErrorText(long code) {
    switch (code) {
    case 2000:
        return L"#NULL!";
    case 2007:
        return L"#DIV/0!";
    case 2015:
        return L"#VALUE!";
    case 2023:
        return L"#REF!";
    case 2029:
        return L"#NAME?";
    case 2036:
        return L"#NUM!";
    case 2042:
        return L"#N/A";
    default:
        return std::wstring();
    }
}
