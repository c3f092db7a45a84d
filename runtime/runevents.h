// What a run says about itself, as values without markup: the window and the console each decide how to
// show them (the window's red status line, the terminal's plain line).
#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// Where a statement came from: a script file and its 1-based line. An empty file is the text that was run
// itself (the editor's text, the file of a file run); line 0 means not known.
struct SourcePosition {
    QString file;
    int line = 0;
    bool operator==(const SourcePosition& o) const { return file == o.file && line == o.line; }
};

// The failure that ends a run.
struct LineError {
    int statementIndex = 0; // 0-based position in the instruction list
    SourcePosition source;
    QString message; // the offending text and what is wrong with it, as plain text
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
constexpr int kMaxShownValueChars = 20000;

// A run waits before a statement (a breakpoint, a pause asked for, a step).
struct RunPause {
    int statementIndex = 0;
    SourcePosition source;
    VariablesView variables; // every variable of the run at that moment
};

Q_DECLARE_METATYPE(LineError)
Q_DECLARE_METATYPE(RunPause)
Q_DECLARE_METATYPE(VariablesView)
