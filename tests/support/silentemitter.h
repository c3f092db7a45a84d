// A run emitter that shows nothing: for runs of a bare run context, where no window listens.
#pragma once

#include "runtime/runemitter.h"

class SilentEmitter : public RunEmitter {
public:
    void lineError(const LineError&) override {}
    void printText(const QString&) override {}
    void message(const QString&, const QString&, const QString&) override {}
    void input(const QString&, const QString&) override {}
    void refreshInstructions() override {}
    void clipboardSetText(const QString&) override {}
    void stepNum(int) override {}
};
