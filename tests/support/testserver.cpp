/*
 * Responders for the server's thread, which send fixed bytes or hold the connection open.
 */
#include "testserver.h"

TestServer::Responder answering(const QByteArray& response) {
    return [response](int connection, const std::atomic<bool>&) { TestServer::send(connection, response); };
}

void waitForStop(const std::atomic<bool>& stopping) {
    // Checked every 10 ms, so the server's destructor can join its thread soon after setting
    // stopping.
    while (!stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TestServer::Responder neverAnswering() {
    return [](int, const std::atomic<bool>& stopping) { waitForStop(stopping); };
}
