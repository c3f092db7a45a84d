#include "stringplan.h"

#include "expr/stepforms.h"
#include "expr/textmemo.h"
#include "expr/valuepatterns.h"
#include "runtime/runcontext.h"
#include "runtime/variablestore.h"

#include <algorithm>

namespace {

// "^\"[^\"]*\"$": one pair of quotes around the whole text.
bool isSingleLiteral(const QString& text) {
    return text.size() >= 2 && text.startsWith('"') && text.endsWith('"') && text.count('"') == 2;
}

struct Part {
    int start;
    int end; // one past the last character
};

// One sign for every "+" and "-", and a leading "+"; the non-empty parts between them. Where signs stand
// side by side (or the text starts with one), the signs shift against the terms.
std::vector<ConcatenationTerm> concatenationTerms(RunContext& context, const QString& text) {
    QString ops;
    std::vector<Part> parts;
    int partStart = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSumSign(text[i])) continue;
        if (i > partStart) parts.push_back({partStart, i});
        if (i < text.size()) ops += text[i];
        partStart = i + 1;
    }
    if (!ops.isEmpty()) ops.prepend('+');

    auto quoteCount = [&](const Part& part) {
        int count = 0;
        for (int i = part.start; i < part.end; ++i)
            if (text[i] == '"') ++count;
        return count;
    };

    std::vector<ConcatenationTerm> terms;
    size_t j = 0;
    while (j < parts.size()) {
        // A part with one quote opens a literal that a sign inside the quotes has cut: the term runs to the
        // next part with one quote, or to the end. It is taken from the text itself, signs and all.
        size_t last = j;
        if (quoteCount(parts[j]) == 1) {
            for (size_t i = j + 1; i < parts.size(); ++i) {
                last = i;
                if (quoteCount(parts[i]) == 1) break;
            }
        }
        ConcatenationTerm term;
        term.term =
            MakeTermPlan(text.mid(parts[j].start, parts[last].end - parts[j].start).trimmed(), context.variables);
        term.append = ops.isEmpty() || ops[static_cast<int>(j)] == '+';
        terms.push_back(std::move(term));
        j = last + 1;
    }
    return terms;
}

} // namespace

bool StringPlan::appendsTo(const Variable* target) const {
    if (kind != Kind::Concatenation || terms.empty() || !target) return false;
    if (!terms.front().append || terms.front().term.variable != target) return false;
    for (size_t i = 1; i < terms.size(); ++i) {
        const TermPlan& term = terms[i].term;
        // A literal, or another variable: a call or a special variable could read the text being built.
        const bool harmless = term.literal != TermPlan::Literal::None || (term.variable && term.variable != target);
        if (!terms[i].append || !harmless) return false;
    }
    return true;
}

StringPlan DecideString(RunContext& context, const QString& text) {
    const Language& language = context.language;
    StringPlan plan;
    if (text.isEmpty()) {
        plan.kind = StringPlan::Kind::Empty;
    } else if (isSingleLiteral(text)) {
        plan.kind = StringPlan::Kind::Literal;
        plan.value = text.mid(1, text.size() - 2);
    } else if (MatchValuePattern(ValuePattern::IntLiteral, text) ||
               MatchValuePattern(ValuePattern::DecimalLiteral, text)) {
        plan.kind = StringPlan::Kind::Number;
        plan.value = text;
    } else if ((plan.delta = MatchStep(text, &plan.name)) != 0) {
        plan.kind = StringPlan::Kind::Step;
        plan.variable = context.variables.plannedSlot(plan.name);
    } else if (IsStringFunctionCall(language, text) || IsSpreadsheetCall(language, text) || IsCsvCall(language, text)) {
        // recognisechar is one of the string calls; no increment form ends with ")", so testing it here
        // instead of before the increments changes nothing.
        plan.kind = StringPlan::Kind::Call;
        plan.call = std::make_unique<TermPlan>(MakeTermPlan(text, context.variables));
    } else {
        plan.kind = StringPlan::Kind::Concatenation;
        plan.terms = concatenationTerms(context, text);
        plan.appendsOnly = std::all_of(plan.terms.begin(), plan.terms.end(), [](const auto& t) { return t.append; });
        plan.plainTerms = std::all_of(plan.terms.begin(), plan.terms.end(), [](const auto& t) {
            return t.term.literal != TermPlan::Literal::None || t.term.variable;
        });
    }
    plan.bytes = sizeof(StringPlan) + TextBytes(plan.value) + TextBytes(plan.name) + (plan.call ? plan.call->bytes : 0);
    for (const ConcatenationTerm& term : plan.terms)
        plan.bytes += sizeof(ConcatenationTerm) + term.term.bytes;
    return plan;
}
