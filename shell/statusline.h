// The window's status line: one rich-text label that every part of the window writes to, and the key hint
// it shows when there is nothing else to say.
#pragma once

#include "runtime/runevents.h"

#include <QKeySequence>
#include <QMap>
#include <QString>

class QLabel;

// A run's line error as the status line and the error box show it: in red, "<" written as "&lt;" (the only
// character escaped, as the error has always been shown).
QString LineErrorHtml(const LineError& error);

// The rich-text hint of the program's keys: the hotkeys in force by id (HotkeyId), the default keys for the ones
// keys lacks; "无" for one that is off.
QString KeyHintText(const QMap<int, QKeySequence>& keys = {});

class StatusLine {
public:
    explicit StatusLine(QLabel& label);

    // Shows html as it is (a tooltip of an elided text shown before goes).
    void show(const QString& html);
    // Shows html on one line: a text wider than the line is elided in the middle, whole in the tooltip.
    void showElided(const QString& html);
    // Shows the key hint, as setKeyHint last gave it.
    void showKeyHint() { show(keyHint_); }
    void setKeyHint(const QString& html) { keyHint_ = html; }
    const QString& keyHint() const { return keyHint_; }
    // The same in red, the text given as plain text.
    void showError(const QString& plainText);
    QString text() const;

private:
    QLabel& label_;
    QString keyHint_ = KeyHintText();
};
