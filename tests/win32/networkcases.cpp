// TCP connections: a server of the test's own on the loopback address, a refused port and a name that does
// not resolve, each step driven the way the HTTP client drives it (again and again until it settles).
#include "testcases.h"

#include "platform/win32/win32platform.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <thread>

namespace wintest {

namespace {

// Repeats a step until it is no longer pending or five seconds have passed.
template <class Step> platform::NetStep settle(Step step) {
    platform::NetStep result = platform::NetStep::Pending;
    for (int i = 0; i < 500 && (result = step()) == platform::NetStep::Pending; ++i)
        Sleep(10);
    return result;
}

// A listening socket on 127.0.0.1 with a free port; INVALID_SOCKET when it cannot be made.
SOCKET listenOnLoopback(int& port) {
    SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (server == INVALID_SOCKET || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server, 1) != 0 || getsockname(server, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (server != INVALID_SOCKET) closesocket(server);
        return INVALID_SOCKET;
    }
    port = ntohs(address.sin_port);
    return server;
}

} // namespace

void testNetwork(TestRun& run) {
    WSADATA data{};
    CHECK(run, WSAStartup(MAKEWORD(2, 2), &data) == 0);
    platform::win32::Win32Platform desktop;
    int port = 0;
    SOCKET server = listenOnLoopback(port);
    CHECK(run, server != INVALID_SOCKET);

    // The server answers the line it receives with "pong: " and the line, then closes.
    std::thread answer([server] {
        SOCKET client = accept(server, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        char buffer[64] = {};
        const int got = recv(client, buffer, sizeof buffer - 1, 0);
        const std::string reply = "pong: " + std::string(buffer, got > 0 ? got : 0);
        send(client, reply.data(), static_cast<int>(reply.size()), 0);
        closesocket(client);
    });
    const auto connection = desktop.openTcpConnection("127.0.0.1", port);
    CHECK(run, settle([&] { return connection->connect(); }) == platform::NetStep::Done);
    const std::string ping = "ping";
    std::size_t sent = 0;
    CHECK(run, settle([&] { return connection->send(ping.data(), ping.size(), sent); }) == platform::NetStep::Done);
    CHECK_EQ(run, sent, ping.size());
    std::string received;
    for (int i = 0; i < 100; ++i) {
        char buffer[16];
        std::size_t got = 0;
        if (settle([&] { return connection->receive(buffer, sizeof buffer, got); }) != platform::NetStep::Done || !got)
            break;
        received.append(buffer, got);
    }
    CHECK_EQ(run, received, std::string("pong: ping"));
    answer.join();

    // The same port, now closed: the connection is refused, not a name that failed.
    closesocket(server);
    const auto refused = desktop.openTcpConnection("127.0.0.1", port);
    CHECK(run, settle([&] { return refused->connect(); }) == platform::NetStep::Failed);
    CHECK(run, !refused->nameNotResolved());

    const auto nowhere = desktop.openTcpConnection("no-such-host.invalid", 80);
    CHECK(run, settle([&] { return nowhere->connect(); }) == platform::NetStep::Failed);
    CHECK(run, nowhere->nameNotResolved());
    WSACleanup();
}

} // namespace wintest
