// The run as the desktop's permission dialogs meet it: what the desktop asks its user goes to the run's notice
// (the status line), a stop request ends the wait for the answer.
#pragma once

#include "platform/userconsent.h"

class RunContext;

class RunConsent final : public platform::ConsentPrompt {
public:
    explicit RunConsent(RunContext& context) : context_(context) {}
    void asking(const std::string& question) override;
    bool abandoned() override;

    // The run begins: the desktop's questions reach it from now on.
    void begin();
    // The run ends: the desktop asks it no more, and what the user granted for it ends.
    void end();

private:
    RunContext& context_;
};
