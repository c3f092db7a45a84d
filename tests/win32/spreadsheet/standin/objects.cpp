// The stand-in's IDispatch: members by name from a table, arguments read the way late-bound clients pass them,
// every name looked up, every call and every object's start and end written to the log.
#include "standin.h"

#include <oleauto.h>

#include <cstdio>

namespace standin {

// {6E5C0C52-7A0B-4F0C-9D8A-51D0A8B3C7E1}
const IID IID_StandinObject = {0x6e5c0c52, 0x7a0b, 0x4f0c, {0x9d, 0x8a, 0x51, 0xd0, 0xa8, 0xb3, 0xc7, 0xe1}};

namespace {

// While this is null, Log does nothing, so objects work the same without a log.
FILE* logFile = nullptr;
// The constructor raises this before use, so numbers start at 1 and a number in the log is not
// given to a second object of the same process.
int objectsMade = 0;

} // namespace

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call only measures and the second fills. Passing the length instead of -1 keeps a
    // terminator out of the count and lets embedded nulls through. Empty text returns earlier
    // because the conversion refuses a length of zero.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    // This measures and then fills as Utf8 does, here counting UTF-16 units, so a character
    // outside the basic plane takes two.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

void OpenLog() {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"RENDAVOXIL_STANDIN_LOG", path, MAX_PATH * 2);
    // Zero means the variable is unset or empty; a length that reaches the buffer's size means the
    // value did not fit and path holds nothing usable.
    if (length == 0 || length >= MAX_PATH * 2) {
        // Beside the program, when the environment names no log.
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring beside = path;
        // Cutting just after the last slash keeps the slash, so the log's name can follow
        // directly.
        beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"standin.log";
        logFile = _wfopen(beside.c_str(), L"ab");
        return;
    }
    // Append mode keeps what earlier runs wrote, and binary mode leaves the line ends as a single
    // LF.
    logFile = _wfopen(path, L"ab");
}

void Log(const std::wstring& line) {
    if (!logFile) return;
    // The process number in front tells apart the lines of several processes that append to one
    // file.
    const std::string text = std::to_string(GetCurrentProcessId()) + " " + Utf8(line) + "\n";
    fwrite(text.data(), 1, text.size(), logFile);
    // Flushing after each line keeps the log complete up to the last call even when the process is
    // ended abruptly.
    fflush(logFile);
}

std::wstring Describe(const VARIANT& value) {
    // A reference is resolved into a copy first, so the log shows the same text for a value passed
    // directly or by reference. The copy is no longer by reference, so the recursion goes one step
    // deep.
    if (value.vt & VT_BYREF) {
        VARIANT plain;
        VariantInit(&plain);
        if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(&value)))) return L"?byref";
        const std::wstring text = Describe(plain);
        VariantClear(&plain);
        return text;
    }
    // The array bit is combined with the element type in vt, so it has to be tested before the
    // switch, which compares whole values.
    if (value.vt & VT_ARRAY) {
        const UINT dimensions = value.parray ? SafeArrayGetDim(value.parray) : 0;
        std::wstring text = L"array";
        for (UINT d = 1; d <= dimensions; ++d) {
            // These starting bounds make the size 0 if the calls below fail. An array of 1 to 3 by
            // 1 to 2 is written as "array:3x2".
            LONG low = 0, high = -1;
            SafeArrayGetLBound(value.parray, d, &low);
            SafeArrayGetUBound(value.parray, d, &high);
            text += (d == 1 ? L":" : L"x") + std::to_wstring(high - low + 1);
        }
        return text;
    }
    switch (value.vt) {
    case VT_EMPTY:
        return L"empty";
    case VT_NULL:
        return L"null";
    case VT_BOOL:
        return value.boolVal ? L"b:true" : L"b:false";
    case VT_I2:
        return L"i2:" + std::to_wstring(value.iVal);
    case VT_I4:
        return L"i4:" + std::to_wstring(value.lVal);
    case VT_R8:
        return L"r8:" + NumberText(value.dblVal);
    case VT_BSTR:
        return L"s:\"" + std::wstring(value.bstrVal ? value.bstrVal : L"") + L"\"";
    case VT_DISPATCH: {
        if (!value.pdispVal) return L"o:nothing";
        Object* own = nullptr;
        // Only this program's objects answer to the private interface, so they can be logged by
        // number and everything else as foreign. The query adds a reference, which is given back
        // once the number has been read.
        if (SUCCEEDED(value.pdispVal->QueryInterface(IID_StandinObject, reinterpret_cast<void**>(&own))) && own) {
            const std::wstring text = L"o:#" + std::to_wstring(own->number());
            own->Release();
            return text;
        }
        return L"o:foreign";
    }
    case VT_ERROR:
        // Late-bound clients pass a skipped optional argument as this particular error, so it is
        // logged as missing and not as a failure.
        return value.scode == DISP_E_PARAMNOTFOUND ? L"missing" : L"error:" + std::to_wstring(value.scode);
    default:
        return L"vt:" + std::to_wstring(value.vt);
    }
}

// --- arguments -------------------------------------------------------------------------------------------------

bool Arguments::has(size_t index) const {
    if (index >= positional.size()) return false;
    const VARIANT& v = *positional[index];
    return !(v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) && v.vt != VT_EMPTY;
}

namespace {

// The conversion goes into a fresh variant, so the caller's argument keeps its type. After a
// success with VT_BSTR the caller owns the string and must clear out.
bool converted(const VARIANT* source, VARTYPE type, VARIANT& out) {
    VariantInit(&out);
    return SUCCEEDED(VariantChangeType(&out, const_cast<VARIANT*>(source), 0, type));
}

} // namespace

// A string "12" is accepted as 12. When the argument is absent or cannot be converted, out is not
// touched, so a default set beforehand survives; real, text and truth keep the same rule.
bool Arguments::integer(size_t index, long& out) const {
    VARIANT v;
    if (!has(index) || !converted(positional[index], VT_I4, v)) return false;
    out = v.lVal;
    return true;
}

bool Arguments::real(size_t index, double& out) const {
    VARIANT v;
    if (!has(index) || !converted(positional[index], VT_R8, v)) return false;
    out = v.dblVal;
    return true;
}

bool Arguments::text(size_t index, std::wstring& out) const {
    VARIANT v;
    if (!has(index) || !converted(positional[index], VT_BSTR, v)) return false;
    // Taking the length from the BSTR keeps embedded nulls. The text is copied before the clear
    // below frees the converted string.
    out.assign(v.bstrVal, SysStringLen(v.bstrVal));
    VariantClear(&v);
    return true;
}

bool Arguments::truth(size_t index, bool& out) const {
    VARIANT v;
    if (!has(index) || !converted(positional[index], VT_BOOL, v)) return false;
    out = v.boolVal != VARIANT_FALSE;
    return true;
}

// The pointer is borrowed: whoever stores it beyond the call must add a reference. An absent
// argument, a value that is not an object and an object from elsewhere all give null.
Object* Arguments::object(size_t index) const {
    if (!has(index)) return nullptr;
    VARIANT plain;
    VariantInit(&plain);
    if (FAILED(VariantCopyInd(&plain, positional[index]))) return nullptr;
    Object* own = nullptr;
    if (plain.vt == VT_DISPATCH && plain.pdispVal &&
        SUCCEEDED(plain.pdispVal->QueryInterface(IID_StandinObject, reinterpret_cast<void**>(&own))) && own)
        own->Release(); // the caller's argument keeps it alive for the call
    VariantClear(&plain);
    return own;
}

// --- the object --------------------------------------------------------------------------------------------------

std::wstring Object::failure_;

// The order of members fixes the ids that clients receive and the index that member() gets, so the
// two lists must stay in step. ObjectMade runs while the derived part is not yet built, so it must
// not rely on virtual calls into it.
Object::Object(const wchar_t* kind, std::vector<const wchar_t*> members)
    : number_(++objectsMade), kind_(kind), members_(std::move(members)) {
    Log(L"new #" + std::to_wstring(number_) + L" " + kind_);
    ObjectMade(this);
}

Object::~Object() {
    Log(L"release #" + std::to_wstring(number_) + L" " + kind_);
    // The derived part is already destroyed at this point, so ObjectGone may use the pointer to
    // identify the object but not to reach derived members.
    ObjectGone(this);
}

HRESULT STDMETHODCALLTYPE Object::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // The private interface hands out the IDispatch pointer, which Describe and Arguments::object
    // then read as an Object pointer. This needs both to have the same address, so IDispatch has
    // to stay at the start of Object.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_StandinObject) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Object::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE Object::Release() {
    // The new count is kept in a local because the object may be gone by the time it is returned.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE Object::GetTypeInfoCount(UINT* count) {
    // Zero tells clients there is no type information, so they have to find members through
    // GetIDsOfNames.
    if (count) *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Object::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE Object::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (count == 0 || !names || !ids) return E_INVALIDARG;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (size_t m = 0; m < members_.size(); ++m) {
        if (CompareStringOrdinal(names[0], -1, members_[m], -1, TRUE) == CSTR_EQUAL) {
            // Ids start at 1 because 0 is the standard id of a default member. The third name gets
            // 3, and Invoke takes the 1 off again and passes 2 to member(). Names match without
            // regard to case.
            ids[0] = static_cast<DISPID>(m + 1);
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME; // no named arguments
        }
    }
    Log(L"unknown #" + std::to_wstring(number_) + L" " + kind_ + L"." + names[0]);
    return DISP_E_UNKNOWNNAME;
}

HRESULT STDMETHODCALLTYPE Object::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                         EXCEPINFO* exception, UINT*) {
    if (id < 1 || static_cast<size_t>(id) > members_.size()) return DISP_E_MEMBERNOTFOUND;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    Arguments arguments;
    std::wstring described;
    if (parameters) {
        UINT named = parameters->cNamedArgs;
        if (put) {
            // A property put carries its new value as the single named argument, at rgvarg[0]; any
            // index arguments follow it.
            if (named != 1 || parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || parameters->cArgs < 1)
                return DISP_E_PARAMNOTOPTIONAL;
            arguments.value = &parameters->rgvarg[0];
        } else if (named != 0) {
            return DISP_E_NONAMEDARGS;
        }
        // rgvarg holds the arguments last to first, the named ones first of all.
        for (UINT i = parameters->cArgs; i > named; --i) {
            arguments.positional.push_back(&parameters->rgvarg[i - 1]);
            described += (described.empty() ? L"" : L", ") + Describe(parameters->rgvarg[i - 1]);
        }
    }
    // The call is described before it runs, so the log shows the arguments as they arrived even if
    // the member changes something they refer to.
    const std::wstring call = L"call #" + std::to_wstring(number_) + L" " + kind_ + L"." + members_[id - 1] +
                              (put ? L" put " + Describe(*arguments.value) : L"") + L"(" + described + L")";
    VARIANT scratch;
    VariantInit(&scratch);
    // A client that wants no result may pass null; members then write into scratch and need no
    // test of their own.
    VARIANT* out = result ? result : &scratch;
    // The caller's result may be uninitialised memory, so it is initialised and not cleared.
    VariantInit(out);
    // The reason is one static string shared by all objects, so it is emptied here lest an earlier
    // failure be reported for this call.
    failure_.clear();
    const HRESULT status = member(static_cast<size_t>(id - 1), put, arguments, out);
    // Only failures made through Fail carry a description; other codes go back as they are. The
    // strings allocated here pass to the client, which frees them.
    if (status == DISP_E_EXCEPTION && exception) {
        *exception = EXCEPINFO();
        exception->wCode = 1004;
        exception->bstrSource = SysAllocString(L"Rendavoxil spreadsheet stand-in");
        exception->bstrDescription = SysAllocString(failure_.c_str());
    }
    Log(call + L" -> " + (SUCCEEDED(status) ? (put ? L"ok" : Describe(*out)) : L"failed " + failure_));
    // This frees a result nobody asked for, and comes after the log line, which may still read it.
    // When the client gave its own result, scratch is empty.
    VariantClear(&scratch);
    return status;
}

// Members return this directly: the code makes Invoke copy the stored reason into the client's
// exception record.
HRESULT Object::Fail(const wchar_t* why) {
    failure_ = why;
    return DISP_E_EXCEPTION;
}

HRESULT Object::Return(VARIANT* result, IDispatch* object) {
    result->vt = VT_DISPATCH;
    // No reference is added here, so the one held by the caller of Return passes to the variant,
    // and the client releases it.
    result->pdispVal = object;
    return S_OK;
}

HRESULT Object::Return(VARIANT* result, const std::wstring& text) {
    result->vt = VT_BSTR;
    // The variant gets its own copy, made by length so that embedded nulls survive, and the client
    // frees it.
    result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

HRESULT Object::Return(VARIANT* result, double number) {
    result->vt = VT_R8;
    result->dblVal = number;
    return S_OK;
}

HRESULT Object::ReturnLong(VARIANT* result, long number) {
    result->vt = VT_I4;
    result->lVal = number;
    return S_OK;
}

HRESULT Object::ReturnBool(VARIANT* result, bool truth) {
    result->vt = VT_BOOL;
    // An automation TRUE is -1, with all bits set, so a C++ true cannot be stored as it is.
    result->boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Object::Return(VARIANT* result, const Value& value) {
    switch (value.kind) {
    case Value::Number:
        return Return(result, value.number);
    case Value::Text:
        return Return(result, value.text);
    case Value::Boolean:
        return ReturnBool(result, value.boolean);
    case Value::Error:
        result->vt = VT_ERROR;
        // The cell's code goes into the low half of the SCODE: 2007 is 0x7D7, which gives
        // 0x800A07D7. The call itself still succeeds, because an error in a cell is a value and
        // not a failed call.
        result->scode = static_cast<SCODE>(0x800A0000UL | static_cast<unsigned long>(value.error));
        return S_OK;
    default:
        VariantInit(result);
        return S_OK;
    }
}

} // namespace standin
