// Opening an address (http:, mailto:, ...) or a local file or folder with the user's default application.
#pragma once

#include "platform/result.h"
#include "platform/service.h"

#include <string>

namespace platform {

class Opener {
public:
    static constexpr Service kService = Service::Opener;
    virtual ~Opener() = default;
    // NotAvailable when the system has no opener to ask, Failed when the opener found nothing to open it with.
    virtual Result openExternally(const std::string& addressOrPath) = 0;
};

} // namespace platform
