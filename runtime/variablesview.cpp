/*
 * Turns the slot table into a flat list for display. The table is passed over once for each store,
 * so the rows come grouped by store and, inside a group, in slot order; a name held by two stores
 * gets a row in both. Every value goes through add(), which applies the length limit.
 */
#include "variablesview.h"

#include "runtime/variablestore.h"

namespace {

void add(VariablesView& view, VariableValue::Store store, const QString& name, QString value) {
    VariableValue shown;
    shown.store = store;
    shown.name = name;
    // A value of exactly the limit stays whole and is not marked as cut.
    if (value.size() > kMaxShownValueChars) {
        value.truncate(kMaxShownValueChars);
        shown.cut = true;
    }
    shown.value = std::move(value);
    view.append(std::move(shown));
}

// {"a","b"}, as a brace list is written; stops once the text is long enough to be cut anyway.
QString listText(const QStringList& list) {
    QString text = QStringLiteral("{");
    // When this stops early the text is already over the limit, so add() cuts and marks it.
    for (int i = 0; i < list.size() && text.size() <= kMaxShownValueChars; ++i) {
        if (i > 0) text += QLatin1Char(',');
        text += QLatin1Char('"') + list.at(i) + QLatin1Char('"');
    }
    return text + QLatin1Char('}');
}

QString variantText(const QVariant& value) {
    if (!value.isValid()) return QString();
    // An office object has no text of its own.
    if (value.userType() >= QMetaType::User) return QStringLiteral("(对象)");
    return value.toString();
}

} // namespace

VariablesView ViewOfVariables(const VariableTable& table) {
    VariablesView view;
    for (const Variable& v : table.entries())
        if (v.has(Variable::Text)) add(view, VariableValue::String, v.name, v.text);
    for (const Variable& v : table.entries())
        if (v.has(Variable::Integer)) add(view, VariableValue::Integer, v.name, QString::number(v.integer, 10));
    // Six significant digits: 0.1234567 is shown as 0.123457.
    for (const Variable& v : table.entries())
        if (v.has(Variable::Floating)) add(view, VariableValue::Double, v.name, QString::number(v.floating, 'g', 6));
    for (const Variable& v : table.entries())
        if (v.has(Variable::List)) add(view, VariableValue::List, v.name, listText(v.list));
    for (const Variable& v : table.entries())
        if (v.has(Variable::Variant)) add(view, VariableValue::Variant, v.name, variantText(v.variant));
    return view;
}
