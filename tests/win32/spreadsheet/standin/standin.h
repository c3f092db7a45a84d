// A stand-in for a spreadsheet program's automation server, for tests under wine: an out-of-process COM server
// registered under the ProgID "Excel.Application" that answers the members the spreadsheet forms call, keeps its
// workbooks in memory, saves them as plain text and logs every call and every object it makes and lets go of.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin {

// --- the log: one line per event, flushed at once, in the file RENDAVOXIL_STANDIN_LOG names -----------------

void OpenLog();
void Log(const std::wstring& line);
std::wstring Describe(const VARIANT& value);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);

// --- the workbooks in memory ---------------------------------------------------------------------------------

// A value as a cell holds it or a formula gives it.
struct Value {
    enum Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Empty;
    double number = 0;
    std::wstring text;
    bool boolean = false;
    int error = 0; // the spreadsheet's error number: 2007 for #DIV/0!, ...
};

struct Cell {
    Value constant;       // what was written, unless a formula was
    std::wstring formula; // "=..." when the cell holds one
    long interior = -1;   // fill colour (0xBBGGRR), -1 for none
    long fontColour = 0;  // 0xBBGGRR, 0 automatic
    bool bold = false;
    bool holdsSomething() const;
};

struct Sheet {
    std::wstring name;
    std::map<std::pair<long, long>, Cell> cells; // by row, column, counted from 1
};

struct Book {
    std::wstring name;
    std::wstring path; // empty until saved or when added
    std::wstring password;
    std::wstring writePassword;
    std::vector<std::shared_ptr<Sheet>> sheets;
    std::weak_ptr<Sheet> activeSheet;
    int sheetsMade = 0;
    bool closed = false;
};

struct Application {
    bool visible = false;
    bool displayAlerts = true;
    bool screenUpdating = true;
    bool quit = false;
    int booksMade = 0;
    std::vector<std::shared_ptr<Book>> books; // open ones, in the order they were opened or added
    std::weak_ptr<Book> active;
    HWND window = nullptr; // named by Hwnd
};

constexpr long kMaxRow = 1048576;
constexpr long kMaxColumn = 16384;

struct Area {
    long top = 1, left = 1, bottom = 1, right = 1;
};
// "A1", "$B$2", "A1:C5"; false for anything else.
bool ParseArea(const std::wstring& text, Area& area);
std::wstring AddressOf(const Area& area); // "$A$1" or "$A$1:$C$5"
std::wstring ColumnName(long column);

// What a cell shows: a formula evaluated, an empty cell empty.
Value ValueOf(const Sheet& sheet, long row, long column);
// The number as the general format writes it: "2.5", "1000000".
std::wstring NumberText(double number);
std::wstring DisplayText(const Value& value);

// Saved workbooks are plain text: "rendavoxil stand-in workbook", then a line per sheet, cell and format.
bool SaveBook(const Book& book, const std::wstring& path);
std::shared_ptr<Book> LoadBook(const std::wstring& path, std::wstring& whyNot);

// --- the automation objects ------------------------------------------------------------------------------------

// {6E5C0C52-7A0B-4F0C-9D8A-51D0A8B3C7E1}: the stand-in's own objects answer it, so that an object handed back as
// an argument is known.
extern const IID IID_StandinObject;

class Object;
// The server's objects that clients hold; the server ends when the last goes.
void ObjectMade(Object* object);
void ObjectGone(Object* object);

struct Arguments {
    std::vector<VARIANT*> positional; // in order
    VARIANT* value = nullptr;         // the value of a put
    bool has(size_t index) const;     // given and not left out
    bool integer(size_t index, long& out) const;
    bool real(size_t index, double& out) const;
    bool text(size_t index, std::wstring& out) const;
    bool truth(size_t index, bool& out) const;
    Object* object(size_t index) const; // one of the server's own objects, or nullptr
};

class Object : public IDispatch {
public:
    Object(const wchar_t* kind, std::vector<const wchar_t*> members);
    virtual ~Object();
    int number() const { return number_; }
    const wchar_t* kind() const { return kind_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* wrongArgument) override;

protected:
    // index into the member table; put is a property put, otherwise a method or a property read.
    virtual HRESULT member(size_t index, bool put, const Arguments& arguments, VARIANT* result) = 0;
    // A failure the way the spreadsheet program raises one: DISP_E_EXCEPTION with a description.
    static HRESULT Fail(const wchar_t* why);
    static HRESULT Return(VARIANT* result, IDispatch* object); // takes the object's one reference
    static HRESULT Return(VARIANT* result, const std::wstring& text);
    static HRESULT Return(VARIANT* result, double number);
    static HRESULT ReturnLong(VARIANT* result, long number);
    static HRESULT ReturnBool(VARIANT* result, bool truth);
    static HRESULT Return(VARIANT* result, const Value& value);

private:
    LONG references_ = 1;
    int number_;
    const wchar_t* kind_;
    std::vector<const wchar_t*> members_;
    EXCEPINFO* exception_ = nullptr;
    static std::wstring failure_;
};

// The application object, made once per process by the class factory.
IDispatch* MakeApplication(std::shared_ptr<Application> application);

} // namespace standin
