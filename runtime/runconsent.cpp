/*
 * Passes the desktop's questions to the run's emitter between begin and end; end must come before
 * this object is destroyed, because begin registers its raw pointer.
 */
#include "runconsent.h"

#include "platform/platform.h"
#include "runtime/runcontext.h"

void RunConsent::asking(const std::string& question) {
    context_.emitter.notice(QString::fromStdString(question));
}

bool RunConsent::abandoned() {
    return context_.stopRequested();
}

void RunConsent::begin() {
    context_.desktop.consent().setPrompt(this);
}

void RunConsent::end() {
    platform::UserConsent& consent = context_.desktop.consent();
    consent.setPrompt(nullptr);
    consent.endRun();
}
