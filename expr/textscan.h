// The scans the evaluators make over an expression's characters, written once for plain text and for the
// kept templates in which a placeholder stands for a value written back into the text.
#pragma once

#include <QChar>
#include <QString>
#include <algorithm>
#include <vector>

// A template's cells: UTF-16 code units, or kFirstPlaceholder + k for the k-th value written back. A
// placeholder is no blank, sign, operator, parenthesis, quote or separator, as the digits of a value are not.
using Cells = std::vector<char32_t>;
constexpr char32_t kFirstPlaceholder = 0x10000;

inline bool IsPlaceholder(char32_t code) {
    return code >= kFirstPlaceholder;
}
inline int PlaceholderIndex(char32_t code) {
    return static_cast<int>(code - kFirstPlaceholder);
}

// Plain text read through the same interface as cells.
struct TextCodes {
    const QString& text;
    int size() const { return text.size(); }
    char32_t operator[](int i) const { return text[i].unicode(); }
};

struct CellCodes {
    const Cells& cells;
    int size() const { return static_cast<int>(cells.size()); }
    char32_t operator[](int i) const { return cells[static_cast<size_t>(i)]; }
};

inline Cells CellsOf(const QString& text) {
    Cells cells(static_cast<size_t>(text.size()));
    std::transform(text.cbegin(), text.cend(), cells.begin(), [](QChar c) { return c.unicode(); });
    return cells;
}

// A half-open range of positions; empty when begin == end.
struct Span {
    int begin = 0;
    int end = 0;
    bool isEmpty() const { return begin >= end; }
    int size() const { return end - begin; }
};

inline bool IsBlankCode(char32_t code) {
    return !IsPlaceholder(code) && QChar::isSpace(static_cast<uint>(code));
}

inline bool IsSumSignCode(char32_t code) {
    return code == '+' || code == '-';
}

// The range without blanks at either end, as QString::trimmed cuts it.
template <class Codes> Span TrimmedSpan(const Codes& t, Span span) {
    while (span.begin < span.end && IsBlankCode(t[span.begin]))
        ++span.begin;
    while (span.end > span.begin && IsBlankCode(t[span.end - 1]))
        --span.end;
    return span;
}
template <class Codes> Span TrimmedSpan(const Codes& t) {
    return TrimmedSpan(t, Span{0, t.size()});
}

// The first balanced parenthesised group of the trimmed text, parentheses included; empty for none. Every
// "(" pairs with the ")" that a depth count started at it reaches first; the group wanted is the pair with
// the leftmost "(". One pass with a stack finds all pairs.
template <class Codes> Span FirstParenGroupSpan(const Codes& t) {
    const Span trimmed = TrimmedSpan(t);
    std::vector<int> open;
    int bestOpen = -1;
    int bestClose = -1;
    for (int i = trimmed.begin; i < trimmed.end; ++i) {
        if (t[i] == '(') {
            open.push_back(i);
        } else if (t[i] == ')' && !open.empty()) {
            const int start = open.back();
            open.pop_back();
            if (bestOpen < 0 || start < bestOpen) {
                bestOpen = start;
                bestClose = i;
            }
        }
    }
    return bestOpen < 0 ? Span{} : Span{bestOpen, bestClose + 1};
}

// The first product or quotient term of the trimmed text: from after the last "+", "-" or "=" before the
// first "*" or "/", up to the next "+", "-", "*", "/" or ";"; empty when there is no operator or it is last.
template <class Codes> Span FirstProductTermSpan(const Codes& t) {
    const Span trimmed = TrimmedSpan(t);
    int k = -1;
    for (int i = trimmed.begin; i < trimmed.end; ++i)
        if (t[i] == '*' || t[i] == '/') {
            k = i;
            break;
        }
    if (k < 0) return Span{};
    int start = trimmed.begin;
    for (int i = k - 1; i >= trimmed.begin; --i)
        if (t[i] == '+' || t[i] == '-' || t[i] == '=') {
            start = i + 1;
            break;
        }
    if (k == trimmed.end - 1) return Span{};
    for (int i = k + 1; i < trimmed.end; ++i) {
        const char32_t c = t[i];
        if (c == '+' || c == '-' || c == '*' || c == '/' || c == ';') return Span{start, i};
    }
    return Span{start, trimmed.end};
}

// "[+\-\*/]\s*(\(.+\)).*" found anywhere, or "^(\(.+\)).*" for the whole text: a "(" at the start or after
// an operator and blanks, with a ")" at least two characters after it.
template <class Codes> bool HasGroupToReduce(const Codes& t) {
    int lastClose = -1;
    for (int i = t.size() - 1; i >= 0; --i)
        if (t[i] == ')') {
            lastClose = i;
            break;
        }
    if (lastClose < 2) return false;
    if (t[0] == '(') return true;
    for (int i = 0; i < lastClose; ++i) {
        const char32_t c = t[i];
        if (c != '+' && c != '-' && c != '*' && c != '/') continue;
        int j = i + 1;
        while (j < t.size() && IsBlankCode(t[j]))
            ++j;
        if (j < t.size() && t[j] == '(' && lastClose >= j + 2) return true;
    }
    return false;
}

// "^.+[\*/].+": a "*" or "/" with at least one character on each side.
template <class Codes> bool HasProduct(const Codes& t) {
    for (int i = 1; i + 1 < t.size(); ++i)
        if (t[i] == '*' || t[i] == '/') return true;
    return false;
}

// A parenthesis pair with no "(" between its two ends: some "(" stands before some ")".
template <class Codes> bool HoldsGroup(const Codes& t) {
    int open = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i] == '(') {
            open = i;
            break;
        }
    if (open < 0) return false;
    for (int i = t.size() - 1; i > open; --i)
        if (t[i] == ')') return true;
    return false;
}

// --- templates ---------------------------------------------------------------------------------------

inline bool HoldsPlaceholder(const Cells& cells, Span span) {
    for (int i = span.begin; i < span.end; ++i)
        if (IsPlaceholder(cells[static_cast<size_t>(i)])) return true;
    return false;
}

// The text of a span without placeholders.
inline QString PlainText(const Cells& cells, Span span) {
    QString text(span.size(), Qt::Uninitialized);
    // One pointer for the whole text: writing through text[i] checks for sharing at every character.
    QChar* out = text.data();
    for (int i = span.begin; i < span.end; ++i)
        *out++ = QChar(static_cast<ushort>(cells[static_cast<size_t>(i)]));
    return text;
}

inline Cells CellsIn(const Cells& cells, Span span) {
    return Cells(cells.begin() + span.begin, cells.begin() + span.end);
}

// Every occurrence of the span's cells, left to right and not overlapping, replaced by one cell (as
// QString::replace does with a text).
inline Cells ReplacedEverywhere(const Cells& cells, Span span, char32_t replacement) {
    const Cells pattern = CellsIn(cells, span);
    Cells result;
    result.reserve(cells.size());
    size_t i = 0;
    while (i < cells.size()) {
        if (i + pattern.size() <= cells.size() && std::equal(pattern.begin(), pattern.end(), cells.begin() + i)) {
            result.push_back(replacement);
            i += pattern.size();
        } else {
            result.push_back(cells[i++]);
        }
    }
    return result;
}

// The text of cells, each placeholder k written as the text valueText(k).
template <class ValueText> QString WriteOut(const Cells& cells, ValueText&& valueText) {
    QString text;
    text.reserve(static_cast<int>(cells.size()) + 8);
    for (const char32_t code : cells) {
        if (IsPlaceholder(code))
            text += valueText(PlaceholderIndex(code));
        else
            text += QChar(static_cast<ushort>(code));
    }
    return text;
}
