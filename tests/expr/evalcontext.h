// A run context on the recording platform for calling the evaluators directly: it keeps the line errors
// (as plain text) that an evaluation reports.
#pragma once

#include "exec/language.h"
#include "platform/fake/fakeplatform.h"
#include "runtime/runcontext.h"
#include "runtime/runemitter.h"

#include <QStringList>

class RecordingEmitter : public RunEmitter {
public:
    QStringList errors;
    QStringList printed;
    void lineError(const LineError& error) override { errors.append(error.text()); }
    void printText(const QString& text) override { printed.append(text); }
    void message(const QString&, const QString&, const QString&) override {}
    void input(const QString&, const QString&) override {}
    void refreshInstructions() override {}
    void clipboardSetText(const QString&) override {}
    void stepNum(int) override {}
};

struct EvalContext {
    platform::fake::FakePlatform desktop;
    RecordingEmitter emitter;
    RunContext context{desktop, emitter, TheLanguage()};

    EvalContext() { context.running = true; }
    const QStringList& errors() const { return emitter.errors; }
    // Ready for the next case: no errors, no variables, running again.
    void reset() {
        emitter.errors.clear();
        context.clearVariables();
        context.running = true;
        context.state = RunState{};
    }
};
