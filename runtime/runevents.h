// What a run says about itself, as values without markup: the window and the console each decide how to
// show them (the window's red status line, the terminal's plain line).
#pragma once

#include "runtime/preparedscript.h"

#include <QMetaType>
#include <QString>
#include <QVector>

// The failure that ends a run.
struct LineError {
    int statementIndex = 0; // 0-based position in the instruction list
    SourceLine source;      // where the statement was written
    QString message;        // the offending text and what is wrong with it, as plain text
    // The error as the language words it: "第" + the statement's 1-based number + "行有误：" + message.
    QString text() const;
};

// One variable of a run, as a view shows it.
struct VariableValue {
    enum Store { String, Integer, Double, List, Variant };
    Store store = String;
    QString name;
    // The value as the language writes it (a list as {"a","b"}); cut after kMaxShownValueChars characters.
    QString value;
    bool cut = false; // value is only the start of the whole text
};
using VariablesView = QVector<VariableValue>;

// The longest value text a view of the variables carries.
constexpr int kMaxShownValueChars = 4000;

// A run waits before a statement (a breakpoint, a pause asked for, a step).
struct RunPause {
    int statementIndex = 0;
    SourceLine source;       // where the statement was written
    VariablesView variables; // every variable of the run at that moment
};

Q_DECLARE_METATYPE(LineError)
Q_DECLARE_METATYPE(RunPause)
Q_DECLARE_METATYPE(VariablesView)
