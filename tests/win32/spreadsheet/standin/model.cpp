// The stand-in's workbooks: addresses, formulas (numbers, references, + - * /, SUM and ISTEXT) and the plain text
// form of a saved workbook.
#include "standin.h"

#include <cmath>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <sstream>

namespace standin {

// A negative interior means no fill and a fontColour of 0 means the default, so a cell whose font
// is explicitly set to 0 still counts as blank. Any new field of Cell that can make a cell worth
// keeping has to be tested here too.
bool Cell::holdsSomething() const {
    return constant.kind != Value::Empty || !formula.empty() || interior >= 0 || fontColour != 0 || bold;
}

// Column letters have no zero digit, so 1 is taken off before each remainder and each division.
// For 28, 27 % 26 gives B and 27 / 26 leaves 1, which gives A in front: "AB". For 26, 25 % 26
// gives Z and nothing is left. Zero or a negative column gives an empty name.
std::wstring ColumnName(long column) {
    std::wstring name;
    for (long n = column; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<wchar_t>(L'A' + (n - 1) % 26));
    return name;
}

namespace {

// "$A$1" or "b7" at text[at...]; at moves past it.
bool parseCell(const std::wstring& text, size_t& at, long& row, long& column) {
    // The reading runs on a local index, and at, row and column are written only once everything
    // has passed, so a failed call leaves the caller's position and numbers as they were.
    size_t i = at;
    if (i < text.size() && text[i] == L'$') ++i;
    long c = 0;
    size_t letters = 0;
    // The limits of four letters here and eight digits below keep both sums well inside a 32-bit
    // long. A fifth letter stays unread, so no digit follows and the address is refused.
    while (i < text.size() && std::iswalpha(text[i]) && letters < 4) {
        // Each letter counts from 1, the inverse of ColumnName: "AB" gives 1, then 1 * 26 + 2 =
        // 28.
        c = c * 26 + (std::towupper(text[i]) - L'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0) return false;
    if (i < text.size() && text[i] == L'$') ++i;
    long r = 0;
    size_t digits = 0;
    while (i < text.size() && std::iswdigit(text[i]) && digits < 8) {
        r = r * 10 + (text[i] - L'0');
        ++i;
        ++digits;
    }
    // Rows and columns count from 1, so "A0" is refused, as is a bare column such as "B".
    if (digits == 0 || r < 1 || r > kMaxRow || c < 1 || c > kMaxColumn) return false;
    row = r;
    column = c;
    at = i;
    return true;
}

} // namespace

// The text has to be one address or one range from end to end, with no blanks or trailing
// characters. The area is assigned only on success. A single cell comes back as an area whose
// corners are equal, which is how callers tell it from a range.
bool ParseArea(const std::wstring& text, Area& area) {
    size_t at = 0;
    Area parsed;
    if (!parseCell(text, at, parsed.top, parsed.left)) return false;
    parsed.bottom = parsed.top;
    parsed.right = parsed.left;
    if (at < text.size() && text[at] == L':') {
        ++at;
        long row = 0, column = 0;
        if (!parseCell(text, at, row, column)) return false;
        // The corners may come in either order. For "B7:A1" the first cell sets top and bottom to
        // 7 and left and right to 2; the second then pulls top and left down to 1, giving the same
        // area as "A1:B7".
        parsed.top = std::min(parsed.top, row);
        parsed.bottom = std::max(parsed.bottom, row);
        parsed.left = std::min(parsed.left, column);
        parsed.right = std::max(parsed.right, column);
    }
    if (at != text.size()) return false;
    area = parsed;
    return true;
}

// The result is absolute, "$B$7" or "$A$1:$B$7", and ParseArea can read it back. The second corner
// is written only when it differs from the first.
std::wstring AddressOf(const Area& area) {
    const auto cell = [](long row, long column) { return L"$" + ColumnName(column) + L"$" + std::to_wstring(row); };
    std::wstring address = cell(area.top, area.left);
    if (area.bottom != area.top || area.right != area.left) address += L":" + cell(area.bottom, area.right);
    return address;
}

std::wstring NumberText(double number) {
    // Whole numbers are printed without a point or an exponent, and the bound of 1e15 also keeps
    // the cast to long long in range. Everything else goes through 15 significant digits, which
    // hides binary rounding: 0.1 + 0.2 shows as 0.3, while 1e15 itself shows as 1e+15.
    if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
        return std::to_wstring(static_cast<long long>(number));
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15g", number);
    return buffer;
}

// An empty value shows as an empty string, and an error code without a case of its own shows as
// #VALUE!, which is how kErrValue gets its text.
std::wstring DisplayText(const Value& value) {
    switch (value.kind) {
    case Value::Number:
        return NumberText(value.number);
    case Value::Text:
        return value.text;
    case Value::Boolean:
        return value.boolean ? L"TRUE" : L"FALSE";
    case Value::Error:
        switch (value.error) {
        case 2007:
            return L"#DIV/0!";
        case 2029:
            return L"#NAME?";
        case 2023:
            return L"#REF!";
        default:
            return L"#VALUE!";
        }
    default:
        return std::wstring();
    }
}

namespace {

Value number(double n) {
    Value v;
    v.kind = Value::Number;
    v.number = n;
    return v;
}

Value error(int code) {
    Value v;
    v.kind = Value::Error;
    v.error = code;
    return v;
}

Value truth(bool b) {
    Value v;
    v.kind = Value::Boolean;
    v.boolean = b;
    return v;
}

// These codes are read in two more places: DisplayText turns them into text and Object::Return
// builds an SCODE from them. A new code needs a case in DisplayText, or it shows as #VALUE!.
constexpr int kErrValue = 2015;
constexpr int kErrDiv0 = 2007;
constexpr int kErrName = 2029;
constexpr int kErrRef = 2023;
constexpr int kDeepest = 64; // formulas that refer to formulas, this deep at most (a circle ends there)

// A formula's text after "=", evaluated from left to right with the usual precedence.
class Formula {
public:
    // Each grammar level calls the next tighter one, from sum through product and unary to
    // primary, and all of them advance the shared at_. An object therefore evaluates its text
    // once. The sheet and the text are held by reference and must outlive it.
    Formula(const Sheet& sheet, const std::wstring& text, int depth) : sheet_(sheet), text_(text), depth_(depth) {}

    // For "1+2*3", sum takes 1 from product, sees the plus, and the next product returns 6, so the
    // result is 7. Text left over after a complete expression, as in "1 2", turns the whole result
    // into #NAME?.
    Value evaluate() {
        Value v = sum();
        skipBlanks();
        return at_ == text_.size() ? v : error(kErrName);
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && text_[at_] == L' ')
            ++at_;
    }

    // An empty cell counts as 0 and TRUE as 1. Text is never converted, even when it looks like a
    // number, so arithmetic on it ends in #VALUE!.
    static bool numeric(const Value& v, double& n) {
        switch (v.kind) {
        case Value::Empty:
            n = 0;
            return true;
        case Value::Number:
            n = v.number;
            return true;
        case Value::Boolean:
            n = v.boolean ? 1 : 0;
            return true;
        default:
            return false;
        }
    }

    Value arithmetic(const Value& a, const Value& b, wchar_t op) {
        // Errors pass through before any conversion, and the left one wins when both sides hold
        // one. This is how an error deep in a formula reaches its result unchanged.
        if (a.kind == Value::Error) return a;
        if (b.kind == Value::Error) return b;
        double x = 0, y = 0;
        if (!numeric(a, x) || !numeric(b, y)) return error(kErrValue);
        switch (op) {
        case L'+':
            return number(x + y);
        case L'-':
            return number(x - y);
        case L'*':
            return number(x * y);
        // Division is the default case because the callers pass only the four operators. The zero
        // test comes first, so 1/0 gives #DIV/0! and no infinity.
        default:
            return y == 0 ? error(kErrDiv0) : number(x / y);
        }
    }

    Value sum() {
        Value v = product();
        // Looping instead of recursing makes operators of equal rank group from the left: 8-3-2
        // becomes 5-2 = 3, where recursion on the right side would give 8-1 = 7.
        for (;;) {
            skipBlanks();
            if (at_ >= text_.size() || (text_[at_] != L'+' && text_[at_] != L'-')) return v;
            const wchar_t op = text_[at_++];
            v = arithmetic(v, product(), op);
        }
    }

    Value product() {
        Value v = unary();
        for (;;) {
            skipBlanks();
            if (at_ >= text_.size() || (text_[at_] != L'*' && text_[at_] != L'/')) return v;
            const wchar_t op = text_[at_++];
            v = arithmetic(v, unary(), op);
        }
    }

    // The minus applies to the next unary, so it binds tighter than * and / and may be repeated:
    // "2*-3" gives -6 and "--4" gives 0-(0-4) = 4. Going through arithmetic gives a negated text
    // #VALUE! and keeps errors as they are.
    Value unary() {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == L'-') {
            ++at_;
            return arithmetic(number(0), unary(), L'-');
        }
        return primary();
    }

    Value primary() {
        skipBlanks();
        // An operand missing at the end, as in "1+", is #VALUE!, whereas most malformed text here
        // ends as #NAME?.
        if (at_ >= text_.size()) return error(kErrValue);
        const wchar_t c = text_[at_];
        if (c == L'(') {
            ++at_;
            // Inside parentheses the grammar starts again at its loosest level, so (1+2)*3 gives
            // 9.
            Value v = sum();
            skipBlanks();
            if (at_ >= text_.size() || text_[at_] != L')') return error(kErrName);
            ++at_;
            return v;
        }
        if (c == L'"') {
            // The text runs to the next quotation mark; there is no escape for a mark inside it.
            const size_t end = text_.find(L'"', at_ + 1);
            if (end == std::wstring::npos) return error(kErrName);
            Value v;
            v.kind = Value::Text;
            v.text = text_.substr(at_ + 1, end - at_ - 1);
            at_ = end + 1;
            return v;
        }
        if (std::iswdigit(c) || c == L'.') {
            size_t used = 0;
            // The conversion takes the longest number it finds at the front and reports its
            // length, so "2.5*3" moves at_ by 3 and leaves the star for product.
            const double n = std::stod(text_.substr(at_), &used);
            at_ += used;
            return number(n);
        }
        // A function name, or a reference.
        size_t end = at_;
        // Letters alone do not decide between "SUM(" and "AB12"; the character after them does.
        // at_ stays at the first letter until then, so that reference can read the same letters
        // again.
        while (end < text_.size() && std::iswalpha(text_[end]))
            ++end;
        if (end < text_.size() && text_[end] == L'(') {
            std::wstring name = text_.substr(at_, end - at_);
            for (wchar_t& ch : name)
                ch = std::towupper(ch);
            at_ = end + 1;
            return function(name);
        }
        Area area;
        if (!reference(area)) return error(kErrName);
        // A range has no single value, so outside a function's arguments "A1:B2" is #VALUE!.
        if (area.top != area.bottom || area.left != area.right) return error(kErrValue);
        return cell(area.top, area.left);
    }

    // All letters, digits, dollars and colons are gathered first, and ParseArea must accept the
    // whole run, so "A1x" fails instead of being read as A1. On failure at_ has not moved.
    bool reference(Area& area) {
        size_t end = at_;
        while (end < text_.size() && (std::iswalnum(text_[end]) || text_[end] == L'$' || text_[end] == L':'))
            ++end;
        if (!ParseArea(text_.substr(at_, end - at_), area)) return false;
        at_ = end;
        return true;
    }

    Value cell(long row, long column) {
        // ValueOf starts at depth 0 and each formula reached through a reference adds 1. At depth
        // 64 any reference gives #REF!, even one to a plain constant. A cell that refers to itself
        // ends here, and the error travels back up through every level.
        if (depth_ >= kDeepest) return error(kErrRef);
        const auto found = sheet_.cells.find({row, column});
        if (found == sheet_.cells.end()) return Value();
        if (found->second.formula.empty()) return found->second.constant;
        // The first character, the equals sign, is dropped. The shortened text is a temporary that
        // Formula only refers to, so evaluate has to run within this same expression. Nothing is
        // cached: the cell is worked out anew for each reference.
        return Formula(sheet_, found->second.formula.substr(1), depth_ + 1).evaluate();
    }

    // SUM(a, b, ...) over numbers, references and ranges (texts in ranges left out); ISTEXT(x).
    Value function(const std::wstring& name) {
        // All arguments are read before the name is looked at, so an unknown function is parsed to
        // its end and then gives #NAME?.
        std::vector<Value> values;
        for (;;) {
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == L')') {
                ++at_;
                break;
            }
            const size_t start = at_;
            Area area;
            // Only a true range is expanded here. A single cell goes through sum() below and keeps
            // its text, which ISTEXT needs. It also means SUM(A1) over a text is #VALUE!, while
            // SUM(A1:A2) skips that text.
            if (reference(area) && (area.top != area.bottom || area.left != area.right)) {
                for (long r = area.top; r <= area.bottom; ++r)
                    for (long c = area.left; c <= area.right; ++c) {
                        const Value v = cell(r, c);
                        if (v.kind == Value::Number || v.kind == Value::Error) values.push_back(v);
                    }
            } else {
                // reference may already have consumed the A1 of "A1+2", so the position goes back
                // to the start of the argument and sum() reads the whole expression.
                at_ = start;
                values.push_back(sum());
            }
            skipBlanks();
            if (at_ < text_.size() && text_[at_] == L',') {
                ++at_;
                continue;
            }
            if (at_ < text_.size() && text_[at_] == L')') {
                ++at_;
                break;
            }
            return error(kErrName);
        }
        if (name == L"SUM") {
            // Starting from 0 makes SUM() without arguments 0. Adding through arithmetic lets the
            // first error among the values become the result.
            Value total = number(0);
            for (const Value& v : values)
                total = arithmetic(total, v, L'+');
            return total;
        }
        // An error passed to ISTEXT gives FALSE and not the error. Any number of arguments other
        // than one falls through to #NAME?.
        if (name == L"ISTEXT" && values.size() == 1) return truth(values[0].kind == Value::Text);
        return error(kErrName);
    }

    const Sheet& sheet_;
    const std::wstring& text_;
    int depth_;
    size_t at_ = 0;
};

// Texts in a saved workbook: backslashes and line ends escaped, so that every entry stays on its line.
std::string escaped(const std::wstring& text) {
    std::string out;
    // Working on UTF-8 bytes is sound because no byte of a multi-byte character equals a backslash
    // or a line end. The backslash is doubled so that a text holding a backslash and an n is not
    // read back as a line end.
    for (char c : Utf8(text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::wstring unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash takes the next character with it, so a doubled one yields one backslash and
        // an n after it stays an n. A single backslash at the very end is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return Wide(out);
}

// SaveBook writes this as the first line and LoadBook demands exactly it, so changing the wording
// makes books saved before unreadable.
const char kHeader[] = "rendavoxil stand-in workbook";

} // namespace

// The value is computed on every call, so it follows changes in the cells it depends on. A cell
// absent from the map is Empty, and a formula takes precedence over a constant in the same cell.
Value ValueOf(const Sheet& sheet, long row, long column) {
    const auto found = sheet.cells.find({row, column});
    if (found == sheet.cells.end()) return Value();
    if (found->second.formula.empty()) return found->second.constant;
    return Formula(sheet, found->second.formula.substr(1), 0).evaluate();
}

bool SaveBook(const Book& book, const std::wstring& path) {
    // The whole text is built in memory before the file is opened, because CREATE_ALWAYS empties
    // an existing file at once.
    std::ostringstream out;
    out << kHeader << '\n';
    if (!book.password.empty()) out << "password " << escaped(book.password) << '\n';
    if (!book.writePassword.empty()) out << "writepassword " << escaped(book.writePassword) << '\n';
    for (const auto& sheet : book.sheets) {
        // The sheet line has to come before its cells: an entry names no sheet, and LoadBook gives
        // it to the last sheet it has read.
        out << "sheet " << escaped(sheet->name) << '\n';
        for (const auto& [place, cell] : sheet->cells) {
            // The key is row first, column second, so {7, 2} is written as B7.
            const std::string address = Utf8(ColumnName(place.second) + std::to_wstring(place.first));
            // One kind of content is written per cell. For a formula that is its text and not its
            // result, which is computed again after loading.
            if (!cell.formula.empty()) {
                out << "cell " << address << " formula " << escaped(cell.formula) << '\n';
            } else if (cell.constant.kind == Value::Number) {
                out << "cell " << address << " number " << Utf8(NumberText(cell.constant.number)) << '\n';
            } else if (cell.constant.kind == Value::Text) {
                out << "cell " << address << " text " << escaped(cell.constant.text) << '\n';
            } else if (cell.constant.kind == Value::Boolean) {
                out << "cell " << address << " boolean " << (cell.constant.boolean ? "true" : "false") << '\n';
            }
            // Formats get lines of their own, outside the chain above, so a cell that is only
            // coloured is saved too. Default formats are left out, matching what a new Cell holds
            // on loading.
            if (cell.interior >= 0) out << "interior " << address << ' ' << cell.interior << '\n';
            if (cell.bold) out << "bold " << address << '\n';
            if (cell.fontColour != 0) out << "fontcolor " << address << ' ' << cell.fontColour << '\n';
        }
    }
    const std::string text = out.str();
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as a failure. The handle is
    // closed either way before the result is returned.
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(file);
    return ok;
}

// A null result comes with a reason in whyNot; on success whyNot is left alone. The book is handed
// out only when every line has been understood, so callers never see one that is half read.
std::shared_ptr<Book> LoadBook(const std::wstring& path, std::wstring& whyNot) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        whyNot = L"file not found";
        return nullptr;
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // A successful read of zero bytes marks the end of the file.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);

    auto book = std::make_shared<Book>();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        whyNot = L"not a workbook";
        return nullptr;
    }
    while (std::getline(in, line)) {
        // Books with CR LF line ends are accepted after the header. A CR belonging to a text is
        // not lost, since escaped stored it as a backslash and an r.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Only the first space separates, so "sheet My data" gives the name "My data" with its
        // space kept.
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (word == "password") {
            book->password = unescaped(rest);
            continue;
        }
        if (word == "writepassword") {
            book->writePassword = unescaped(rest);
            continue;
        }
        if (word == "sheet") {
            auto sheet = std::make_shared<Sheet>();
            sheet->name = unescaped(rest);
            book->sheets.push_back(sheet);
            continue;
        }
        // The entries of a cell: "cell A1 number 4", "interior A1 255", "bold A1", "fontcolor A1 255".
        const size_t second = rest.find(' ');
        Area area;
        // An entry before the first sheet line has no sheet to go to and counts as damage, like an
        // unreadable address.
        if (book->sheets.empty() || !ParseArea(Wide(rest.substr(0, second)), area)) {
            whyNot = L"damaged workbook";
            return nullptr;
        }
        // The first line that names an address creates the cell and later ones add to it, so the
        // content and format lines of B7 end up in one Cell, in whatever order they come.
        Cell& cell = book->sheets.back()->cells[{area.top, area.left}];
        const std::string detail = second == std::string::npos ? std::string() : rest.substr(second + 1);
        if (word == "cell") {
            // The content is everything after the kind, further spaces included: "cell A1 text a
            // b" stores "a b".
            const size_t third = detail.find(' ');
            const std::string kind = detail.substr(0, third);
            const std::string content = third == std::string::npos ? std::string() : detail.substr(third + 1);
            if (kind == "formula") {
                cell.formula = unescaped(content);
            } else if (kind == "number") {
                cell.constant.kind = Value::Number;
                cell.constant.number = std::strtod(content.c_str(), nullptr);
            } else if (kind == "text") {
                cell.constant.kind = Value::Text;
                cell.constant.text = unescaped(content);
            } else if (kind == "boolean") {
                cell.constant.kind = Value::Boolean;
                cell.constant.boolean = content == "true";
            } else {
                whyNot = L"damaged workbook";
                return nullptr;
            }
        } else if (word == "interior") {
            cell.interior = std::strtol(detail.c_str(), nullptr, 10);
        } else if (word == "bold") {
            cell.bold = true;
        } else if (word == "fontcolor") {
            cell.fontColour = std::strtol(detail.c_str(), nullptr, 10);
        } else {
            whyNot = L"damaged workbook";
            return nullptr;
        }
    }
    // A header alone is not enough; a loaded book has at least one sheet.
    if (book->sheets.empty()) {
        whyNot = L"a workbook without sheets";
        return nullptr;
    }
    book->sheetsMade = static_cast<int>(book->sheets.size());
    book->path = path;
    // Both kinds of slash end the folder part, and a path without either is itself the name.
    const size_t slash = path.find_last_of(L"\\/");
    book->name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return book;
}

} // namespace standin
