// TCP connections on POSIX sockets that never block: non-blocking connect, send and receive, and the name
// lookup on a helper thread of its own (a resolver can take long on a broken network).
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::posix {

std::unique_ptr<TcpConnection> OpenTcpConnection(const std::string& host, int port);

} // namespace platform::posix
