// The language's forms in their order, compiled once: the statement forms, the value functions and the
// special variables that the features declare. Dispatch, the term chains, the family tests and the
// editor's colours all read this one table.
#pragma once

#include "runtime/languageelements.h"

#include <QRegularExpression>
#include <QString>
#include <vector>

class Language {
public:
    Language(std::vector<const StatementForm*> statements, std::vector<const ValueFunctionForm*> functions,
             std::vector<const SpecialVariable*> specials);

    // The first statement form that matches text (label already stripped), with its captures; nullptr
    // when none does.
    const StatementForm* matchStatement(const QString& text, StatementMatch& out) const;

    // The value function that text calls and that has a branch in context (a ValueContext bit), with its
    // argument text (trimmed); nullptr when there is none.
    const ValueFunctionForm* matchFunction(const QString& text, unsigned context, QString* arguments) const;

    // The special variable named exactly text with a branch in context; nullptr when there is none.
    const SpecialVariable* special(const QString& text, unsigned context) const;

    // Whether text is one call of a member of the family (ValueFamily bits: any of them).
    bool inFamily(unsigned family, const QString& text) const;

    const std::vector<const StatementForm*>& statements() const { return statements_; }
    const std::vector<const ValueFunctionForm*>& functions() const { return functions_; }
    const std::vector<const SpecialVariable*>& specials() const { return specials_; }

private:
    bool callMatches(size_t function, const QString& text, QString* arguments) const;

    std::vector<const StatementForm*> statements_;
    std::vector<std::vector<QRegularExpression>> statementPatterns_;
    std::vector<const ValueFunctionForm*> functions_;
    std::vector<QRegularExpression> functionPatterns_;
    std::vector<const SpecialVariable*> specials_;
};

// The line error's text for a statement or call whose feature is not built into this program: the text
// followed by the message.
QString NotBuiltMessage(const QString& text);
