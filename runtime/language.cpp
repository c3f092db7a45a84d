/*
 * Recognises statements, function calls and special variables by testing text against tables of
 * forms passed to the constructor. The patterns are compiled once, into vectors that run parallel
 * to statements_ and functions_, so one index serves both. matchStatement returns the first form
 * that fits, so table order decides; forms with a call family go through inFamily to callMatches,
 * which matchFunction uses too. The tables hold pointers, so the forms must outlive this object.
 */
#include "language.h"

#include "runtime/wholetextpattern.h"

QString NotBuiltMessage(const QString& text) {
    return text + QStringLiteral(" 该功能尚未实现");
}

Language::Language(std::vector<const StatementForm*> statements, std::vector<const ValueFunctionForm*> functions,
                   std::vector<const SpecialVariable*> specials)
    : statements_(std::move(statements)), functions_(std::move(functions)), specials_(std::move(specials)) {
    statementPatterns_.reserve(statements_.size());
    for (const StatementForm* form : statements_) {
        // Null sources are skipped, so patternIndex counts compiled patterns: with sources A,
        // null, B a match on B gives 1. A form without patterns still gets an empty vector, which
        // keeps the indexes aligned.
        std::vector<QRegularExpression> compiled;
        for (const char* source : form->patterns)
            if (source) compiled.push_back(CompileWholeTextPattern(source));
        statementPatterns_.push_back(std::move(compiled));
    }
    functionPatterns_.reserve(functions_.size());
    for (const ValueFunctionForm* function : functions_)
        functionPatterns_.push_back(CompileWholeTextPattern(function->pattern));
}

const StatementForm* Language::matchStatement(const QString& text, StatementMatch& out) const {
    out.text = text;
    for (size_t i = 0; i < statements_.size(); ++i) {
        const StatementForm& form = *statements_[i];
        if (form.prefix && !text.startsWith(QLatin1String(form.prefix))) continue;
        if (form.preTest && !form.preTest(text)) continue;
        // Such a form is settled here and its patterns are not tried; exactText takes precedence
        // when both are set.
        if (form.exactText || form.callFamily) {
            const bool matched =
                form.exactText ? text == QLatin1String(form.exactText) : inFamily(form.callFamily, text);
            if (!matched) continue;
            // No captures exist for this kind of form, so a match left in out from earlier is
            // cleared.
            out.match = QRegularExpressionMatch();
            out.patternIndex = 0;
            return &form;
        }
        const auto& patterns = statementPatterns_[i];
        for (size_t p = 0; p < patterns.size(); ++p) {
            QRegularExpressionMatch m = patterns[p].match(text);
            if (m.hasMatch()) {
                out.match = std::move(m);
                out.patternIndex = static_cast<int>(p);
                return &form;
            }
        }
    }
    return nullptr;
}

bool Language::callMatches(size_t function, const QString& text, QString* arguments) const {
    // Every call starts with its fixed text and ends with ")": most functions are ruled out without a match.
    const ValueFunctionForm& form = *functions_[function];
    if (!text.endsWith(QLatin1Char(')')) || !text.startsWith(QLatin1String(form.callPrefix))) return false;
    const QRegularExpressionMatch m = functionPatterns_[function].match(text);
    if (!m.hasMatch()) return false;
    if (arguments) *arguments = m.captured(form.argumentCapture).trimmed();
    return true;
}

const ValueFunctionForm* Language::matchFunction(const QString& text, unsigned context, QString* arguments) const {
    // contexts is a bit mask and one shared bit is enough: a function with 6 fits context 2 but
    // not 1. arguments is written only for the function that matched.
    for (size_t i = 0; i < functions_.size(); ++i)
        if ((functions_[i]->contexts & context) && callMatches(i, text, arguments)) return functions_[i];
    return nullptr;
}

const SpecialVariable* Language::special(const QString& text, unsigned context) const {
    if (!text.startsWith(QLatin1String("var_"))) return nullptr;
    for (const SpecialVariable* variable : specials_)
        if ((variable->contexts & context) && text == QLatin1String(variable->name)) return variable;
    return nullptr;
}

bool Language::inFamily(unsigned family, const QString& text) const {
    for (size_t i = 0; i < functions_.size(); ++i)
        if ((functions_[i]->families & family) && callMatches(i, text, nullptr)) return true;
    return false;
}
