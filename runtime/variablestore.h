// The five variable stores of a run in one table of slots: a name has one slot, which holds its value in
// each store that has the name. A plan finds the slots of the names it uses once, when it is made, and then
// reads and writes them directly; everything else reads the stores by name, as five views of the table.
#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>

struct Variable {
    enum Kind : unsigned char { Text = 1, Integer = 2, Floating = 4, List = 8, Variant = 16 };

    unsigned char kinds = 0; // the stores that hold the name
    int integer = 0;
    double floating = 0;
    QString text;
    QStringList list;
    qint64 listChars = 0; // the characters of list in all, for its size limit
    QVariant variant;
    QString name;

    bool has(Kind kind) const { return kinds & kind; }
};

class VariableTable {
public:
    VariableTable() = default;
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    // The name's slot, made (in no store) when the name has none. A slot stays where it is until dropSlots().
    Variable* slot(const QString& name);
    // The name's slot, or nullptr when it has none.
    Variable* find(const QString& name) const;
    // The slot a plan found for a plain name ([a-zA-Z_][a-zA-Z_0-9]*) when it was made, or for another name
    // (which only a test can give a value) the slot found by name now; nullptr when there is none.
    Variable* resolve(Variable* planned, const QString& name) const {
        return planned ? planned : otherNames_ > 0 ? find(name) : nullptr;
    }
    // A plain name's slot, made when missing; nullptr for any other name (see resolve()).
    Variable* plannedSlot(const QString& name);

    // Every store emptied; the slots stay, as the plans that refer to them may.
    void clearValues();
    // The slots go too: only when no plan is left.
    void dropSlots();

    // Every slot in the order they were made, for views by name.
    const std::deque<Variable>& entries() const { return entries_; }
    std::deque<Variable>& entries() { return entries_; }

private:
    std::deque<Variable> entries_;
    QHash<QString, Variable*> byName_;
    int otherNames_ = 0;
};

// Whether text is a plain name: [a-zA-Z_][a-zA-Z_0-9]*.
bool IsPlainName(const QString& text);

// One store of the table, read and written by name as the language describes it.
template <class T, Variable::Kind K, T Variable::*Member> class VariableStore {
public:
    explicit VariableStore(VariableTable& table) : table_(table) {}
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    bool contains(const QString& name) const {
        const Variable* v = table_.find(name);
        return v && v->has(K);
    }
    // The value held under the name, or nullptr when the store does not hold it.
    T* find(const QString& name) {
        Variable* v = table_.find(name);
        return v && v->has(K) ? &(v->*Member) : nullptr;
    }
    const T* find(const QString& name) const {
        const Variable* v = table_.find(name);
        return v && v->has(K) ? &(v->*Member) : nullptr;
    }
    T value(const QString& name, const T& fallback = T()) const {
        const T* found = find(name);
        return found ? *found : fallback;
    }
    // Stores the value under the name, replacing the value it held.
    void insert(const QString& name, T value) { Set(*table_.slot(name), std::move(value)); }
    // Takes the name out of the store; false when the store did not hold it.
    bool remove(const QString& name) {
        Variable* v = table_.find(name);
        if (!v || !v->has(K)) return false;
        Remove(*v);
        return true;
    }
    int size() const {
        int count = 0;
        for (const Variable& v : table_.entries())
            count += v.has(K);
        return count;
    }
    bool isEmpty() const { return size() == 0; }
    // Every name taken out of this store (the other stores keep theirs).
    void clear() {
        for (Variable& v : table_.entries())
            if (v.has(K)) Remove(v);
    }
    // The names and values in the order of the names.
    QMap<QString, T> toMap() const {
        QMap<QString, T> map;
        for (const Variable& v : table_.entries())
            if (v.has(K)) map.insert(v.name, v.*Member);
        return map;
    }

    // A slot's value in this store, as the plans set and take it.
    static void Set(Variable& v, T value) {
        if constexpr (K == Variable::List) {
            v.listChars = 0;
            for (const QString& item : value)
                v.listChars += item.size();
        }
        v.*Member = std::move(value);
        v.kinds |= K;
    }
    static void Remove(Variable& v) {
        v.kinds &= static_cast<unsigned char>(~K);
        v.*Member = T();
        if constexpr (K == Variable::List) v.listChars = 0;
    }

private:
    VariableTable& table_;
};

using StringStore = VariableStore<QString, Variable::Text, &Variable::text>;
using IntStore = VariableStore<int, Variable::Integer, &Variable::integer>;
using DoubleStore = VariableStore<double, Variable::Floating, &Variable::floating>;
using ListStore = VariableStore<QStringList, Variable::List, &Variable::list>;
using VariantStore = VariableStore<QVariant, Variable::Variant, &Variable::variant>;
