// TCP connections on Windows Sockets that never block: non-blocking connect, send and receive, and the name
// lookup on a helper thread of its own.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::win32 {

std::unique_ptr<TcpConnection> OpenTcpConnection(const std::string& host, int port);

} // namespace platform::win32
