// The terminal on standard input, where a console run asks its questions.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

namespace platform {

class Terminal {
public:
    static constexpr Service kService = Service::Terminal;
    virtual ~Terminal() = default;
    virtual bool inputIsTerminal() = 0;
    // Switches the echo of typed characters on the input terminal (off while a password is typed).
    // NotAvailable when standard input is no terminal.
    virtual Result setTerminalEcho(bool on) = 0;
};

} // namespace platform
