// How a feature declares its part of the language: one descriptor per statement form, value function and
// special variable, with its patterns, the contexts it serves, a handler for each, and its editor colour.
#pragma once

#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <memory>

class RunContext;

// --- statements ------------------------------------------------------------------------------------

// What a handler makes once of a statement (its expressions' plans, the slots of its variables) for the
// next times it runs the statement.
struct StatementPlan {
    virtual ~StatementPlan() = default;
};

// A statement that matched a form: its (label-stripped) text and the captures of the pattern that matched.
struct StatementMatch {
    QString text;
    QRegularExpressionMatch match; // invalid for forms matched by exact text or by a family test
    int patternIndex = 0;          // which of the form's patterns matched (keyboard, keyboarddown, ...)
    // The captures taken out of the match once, for a statement that is run again and again (capture 0, the
    // whole text, first); empty while they are read from the match.
    QStringList captures;
    QString cap(int n) const { return captures.isEmpty() ? match.captured(n) : captures.value(n); }
    void keepCaptures() { captures = match.capturedTexts(); }

    // The handler's plan of the statement, made by make() the first time; kept as long as the statement is
    // (for the instruction list's statements, until the list is replaced). Only one form handles a statement,
    // so Plan is always the type that form made.
    template <class Plan, class Make> const Plan& planned(Make&& make) const {
        if (!plan_) plan_ = std::make_shared<Plan>(make());
        return static_cast<const Plan&>(*plan_);
    }

private:
    mutable std::shared_ptr<StatementPlan> plan_;
};

using StatementHandler = void (*)(RunContext& context, const StatementMatch& statement);
using TextTest = bool (*)(const QString& text);

// --- values ----------------------------------------------------------------------------------------

// term: the whole trimmed call text. arguments: the call's argument text, trimmed (the function's
// argument capture). A special variable is called with its name as term and empty arguments.
using StringFunction = QString (*)(RunContext& context, const QString& term, const QString& arguments);
using IntFunction = int (*)(RunContext& context, const QString& term, const QString& arguments);
using DoubleFunction = double (*)(RunContext& context, const QString& term, const QString& arguments);
using ListFunction = QStringList (*)(RunContext& context, const QString& term, const QString& arguments);
using VariantFunction = QVariant (*)(RunContext& context, const QString& term, const QString& arguments);

// The evaluation contexts a value function or special variable has a branch in. A context served without
// its handler is a function that is not built: using it there is a line error that names it.
enum ValueContext : unsigned {
    InText = 1u << 0,    // StringValue
    InInteger = 1u << 1, // IntValue
    InDouble = 1u << 2,  // DoubleValue
    InList = 1u << 3,    // the right side of a string-list declaration or assignment
    InVariant = 1u << 4, // the right side of a variant declaration or assignment
};

// The family tests that route a whole text to a term evaluator before any other analysis.
enum ValueFamily : unsigned {
    CsvFamily = 1u << 0,         // IsCsvCall
    SpreadsheetFamily = 1u << 1, // IsSpreadsheetCall
    IntCallFamily = 1u << 2,     // IsIntFunctionCall
    StringCallFamily = 1u << 3,  // IsStringFunctionCall
};

// Conversions done by a chain, never by the function: a text result read as a number, a number widened.
template <StringFunction F> int IntFromText(RunContext& context, const QString& term, const QString& arguments) {
    return F(context, term, arguments).toInt(nullptr, 10);
}
template <StringFunction F> double DoubleFromText(RunContext& context, const QString& term, const QString& arguments) {
    return F(context, term, arguments).toDouble();
}
template <IntFunction F> double DoubleFromInt(RunContext& context, const QString& term, const QString& arguments) {
    return F(context, term, arguments);
}

// --- editor colours --------------------------------------------------------------------------------

// The editor's colour runs. Within a run, keywords are applied in rank order.
enum class HighlightRun {
    None,
    Command,         // #36368F, argument group to the last ")" of the line
    TextFunction,    // #68228B, argument group to the first ")"
    NumberFunction,  // #3666FF, argument group to the first ")"
    Loop,            // #FF5500
    Condition,       // #AA0000, "if("
    Else,            // #AA0000, the word alone
    SpecialVariable, // #9177FF
    Declaration,     // #aaaa00, keyword followed by a blank
    Jump,            // #cd22ff
};

struct HighlightEntry {
    HighlightRun run = HighlightRun::None;
    int rank = 0;                  // position within the run
    const char* keyword = nullptr; // pattern text of the keyword as scripts have it ("wb[1-3]shts", "goto ", "break;")
    bool emptyArguments = false;   // the argument group may be empty (excelquit())
};

using HighlightEntries = std::array<HighlightEntry, 6>;

// --- descriptors -----------------------------------------------------------------------------------
// Written with the builders below, for example
//     constexpr StatementForm kMouseStatement =
//         StatementForm("mouse").startsWith("mouse(").pattern(R"(^mouse\((.+)\)$)").handledBy(HandleMouse)
//             .colour(HighlightRun::Command, 22, "mouse");

namespace detail {
template <class T, size_t N> constexpr std::array<T, N> appended(std::array<T, N> entries, T entry) {
    for (T& slot : entries)
        if (!slot) {
            slot = entry;
            return entries;
        }
    return entries; // full: the descriptor's author sees the missing entry in its test
}
constexpr HighlightEntries appendedEntry(HighlightEntries entries, HighlightEntry entry) {
    for (HighlightEntry& slot : entries)
        if (slot.run == HighlightRun::None) {
            slot = entry;
            return entries;
        }
    return entries;
}
} // namespace detail

struct StatementForm {
private:
    // Declared before the builders that use it, so that every compiler can evaluate them as constants.
    template <class Change> constexpr StatementForm with(Change change) const {
        StatementForm copy = *this;
        change(copy);
        return copy;
    }

public:
    const char* name = nullptr;            // what the form is, for tests and messages
    const char* prefix = nullptr;          // every text the form matches starts with this; nullptr: no quick test
    std::array<const char*, 4> patterns{}; // whole-text patterns, tried in order (unused entries nullptr)
    const char* exactText = nullptr;       // or: the form matches exactly this text
    unsigned callFamily = 0;               // or: the form matches one call of this value family (ValueFamily)
    TextTest preTest = nullptr;            // a cheap test every matching text passes; nullptr: none
    StatementHandler handler = nullptr;    // nullptr: the statement is not built, using it is a line error
    HighlightEntries highlight{};

    constexpr explicit StatementForm(const char* formName) : name(formName) {}
    constexpr StatementForm startsWith(const char* text) const {
        return with([&](StatementForm& f) { f.prefix = text; });
    }
    constexpr StatementForm pattern(const char* source) const {
        return with([&](StatementForm& f) { f.patterns = detail::appended(f.patterns, source); });
    }
    constexpr StatementForm exactly(const char* text) const {
        return with([&](StatementForm& f) { f.exactText = text; });
    }
    constexpr StatementForm callOf(unsigned family) const {
        return with([&](StatementForm& f) { f.callFamily = family; });
    }
    constexpr StatementForm onlyIf(TextTest test) const {
        return with([&](StatementForm& f) { f.preTest = test; });
    }
    constexpr StatementForm handledBy(StatementHandler h) const {
        return with([&](StatementForm& f) { f.handler = h; });
    }
    constexpr StatementForm colour(HighlightRun run, int rank, const char* keyword, bool emptyArguments = false) const {
        return with([&](StatementForm& f) {
            f.highlight = detail::appendedEntry(f.highlight, HighlightEntry{run, rank, keyword, emptyArguments});
        });
    }
};

struct ValueFunctionForm {
private:
    // Declared before the builders that use it, so that every compiler can evaluate them as constants.
    template <class Change> constexpr ValueFunctionForm with(Change change) const {
        ValueFunctionForm copy = *this;
        change(copy);
        return copy;
    }

public:
    const char* name = nullptr;       // "strlen"; the workbook forms write their digit as N ("wbNcellget")
    const char* pattern = nullptr;    // the whole-text call pattern
    const char* callPrefix = nullptr; // the fixed start of every call ("strlen(", "wb")
    int argumentCapture = 1;          // the capture that holds the argument text (2 for workbook forms)
    unsigned families = 0;            // ValueFamily bits
    unsigned contexts = 0;            // ValueContext bits: the chains with a branch for the function
    StringFunction text = nullptr;
    IntFunction integer = nullptr;
    DoubleFunction floating = nullptr;
    ListFunction list = nullptr;
    VariantFunction variant = nullptr;
    HighlightEntries highlight{};

    // name, its call pattern and the call's fixed start.
    constexpr ValueFunctionForm(const char* functionName, const char* source, const char* prefix)
        : name(functionName), pattern(source), callPrefix(prefix) {}
    constexpr ValueFunctionForm argumentsIn(int capture) const {
        return with([&](ValueFunctionForm& f) { f.argumentCapture = capture; });
    }
    constexpr ValueFunctionForm inFamilies(unsigned bits) const {
        return with([&](ValueFunctionForm& f) { f.families |= bits; });
    }
    // The chains with a branch for the function, before any handler is given (a function not yet built).
    constexpr ValueFunctionForm servesIn(unsigned bits) const {
        return with([&](ValueFunctionForm& f) { f.contexts |= bits; });
    }
    constexpr ValueFunctionForm asText(StringFunction h) const {
        return with([&](ValueFunctionForm& f) {
            f.text = h;
            f.contexts |= InText;
        });
    }
    constexpr ValueFunctionForm asInteger(IntFunction h) const {
        return with([&](ValueFunctionForm& f) {
            f.integer = h;
            f.contexts |= InInteger;
        });
    }
    constexpr ValueFunctionForm asDouble(DoubleFunction h) const {
        return with([&](ValueFunctionForm& f) {
            f.floating = h;
            f.contexts |= InDouble;
        });
    }
    constexpr ValueFunctionForm asList(ListFunction h) const {
        return with([&](ValueFunctionForm& f) {
            f.list = h;
            f.contexts |= InList;
        });
    }
    constexpr ValueFunctionForm asVariant(VariantFunction h) const {
        return with([&](ValueFunctionForm& f) {
            f.variant = h;
            f.contexts |= InVariant;
        });
    }
    constexpr ValueFunctionForm colour(HighlightRun run, int rank, const char* keyword,
                                       bool emptyArguments = false) const {
        return with([&](ValueFunctionForm& f) {
            f.highlight = detail::appendedEntry(f.highlight, HighlightEntry{run, rank, keyword, emptyArguments});
        });
    }
};

struct SpecialVariable {
private:
    // Declared before the builders that use it, so that every compiler can evaluate them as constants.
    template <class Change> constexpr SpecialVariable with(Change change) const {
        SpecialVariable copy = *this;
        change(copy);
        return copy;
    }

public:
    const char* name = nullptr; // "var_icnt"
    unsigned contexts = 0;
    StringFunction text = nullptr;
    IntFunction integer = nullptr;
    DoubleFunction floating = nullptr;
    HighlightEntries highlight{};

    constexpr explicit SpecialVariable(const char* variableName) : name(variableName) {}
    constexpr SpecialVariable servesIn(unsigned bits) const {
        return with([&](SpecialVariable& v) { v.contexts |= bits; });
    }
    constexpr SpecialVariable asText(StringFunction h) const {
        return with([&](SpecialVariable& v) {
            v.text = h;
            v.contexts |= InText;
        });
    }
    constexpr SpecialVariable asInteger(IntFunction h) const {
        return with([&](SpecialVariable& v) {
            v.integer = h;
            v.contexts |= InInteger;
        });
    }
    constexpr SpecialVariable asDouble(DoubleFunction h) const {
        return with([&](SpecialVariable& v) {
            v.floating = h;
            v.contexts |= InDouble;
        });
    }
    constexpr SpecialVariable colour(int rank) const {
        return with([&](SpecialVariable& v) {
            v.highlight = detail::appendedEntry(v.highlight, HighlightEntry{HighlightRun::SpecialVariable, rank, name});
        });
    }
};
