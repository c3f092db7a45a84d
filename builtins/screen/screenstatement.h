// Steps the screen statements and functions share: a line error when the grab finds no desktop, and
// telling whether evaluating their arguments ended the run (then they do nothing further).
#pragma once

#include "platform/platform.h"

#include <QString>

class RunContext;

// True when the grab reached the desktop; otherwise reports text + " 无法截取屏幕：连不上图形桌面" and
// returns false.
bool ScreenGrabbed(RunContext& context, platform::Status status, const QString& text);

// Made before a handler evaluates its arguments; failed() afterwards says whether one of them reported a
// line error or the run was stopped meanwhile.
class ArgumentCheck {
public:
    explicit ArgumentCheck(const RunContext& context);
    bool failed() const;

private:
    const RunContext& context_;
    int errorsBefore_;
};
