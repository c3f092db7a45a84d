// What a run tells the outside world: the thread turns these into its queued signals, tests record them.
#pragma once

#include "runtime/runevents.h"

#include <QString>
#include <functional>

class RunEmitter {
public:
    virtual ~RunEmitter() = default;
    // The error that ends the run, with the place its statement was written.
    virtual void lineError(const LineError& error) = 0;
    virtual void printText(const QString& text) = 0;
    virtual void message(const QString& text, const QString& button0, const QString& button1) = 0;
    virtual void input(const QString& tips, const QString& passwordMode) = 0;
    virtual void refreshInstructions() = 0;
    virtual void clipboardSetText(const QString& text) = 0;
    virtual void stepNum(int steps) = 0;
    // What the desktop asks its user now, while the run waits for the answer (a permission dialog of the
    // desktop's); an empty text once it is answered.
    virtual void notice(const QString& text) { (void)text; }
    // Reads the clipboard's text on the thread that owns the clipboard and hands it to deliver there, at
    // once or later; the run waits for it. An emitter without a clipboard delivers an empty text.
    virtual void readClipboard(std::function<void(const QString&)> deliver) { deliver(QString()); }
};
