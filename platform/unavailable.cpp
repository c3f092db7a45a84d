#include "unavailable.h"

namespace platform {

namespace {
// A connection that never stands, for a desktop without connections.
class NoConnection final : public TcpConnection {
public:
    NetStep connect() override { return NetStep::Failed; }
    bool nameNotResolved() const override { return false; }
    NetStep send(const char*, std::size_t, std::size_t&) override { return NetStep::Failed; }
    NetStep receive(char*, std::size_t, std::size_t& received) override {
        received = 0;
        return NetStep::Done;
    }
};
} // namespace

Unavailable::Unavailable(Service service, const std::string& desktop, const std::string& why)
    : reason_(UnavailableText(service, desktop, why)) {}

Result Unavailable::pointerPosition(int& x, int& y) {
    x = y = 0;
    return no();
}

Result Unavailable::screenSize(int& width, int& height) {
    width = height = 0;
    return no();
}

Result Unavailable::grabScreen(int, int, int, int, Image& out) {
    out = Image{};
    return no();
}

Result Unavailable::findWindow(const std::string&, WindowId& found) {
    found = 0;
    return no();
}

Result Unavailable::clientOrigin(WindowId, int& x, int& y) {
    x = y = 0;
    return no();
}

Result Unavailable::windowAt(int, int, WindowInfo& out) {
    out = WindowInfo();
    return no();
}

Result Unavailable::claimWindowInstance(bool& endedEarlier) {
    endedEarlier = false;
    return no();
}

Result Unavailable::clipboardText(std::string& text) {
    text.clear();
    return no();
}

std::unique_ptr<TcpConnection> Unavailable::openTcpConnection(const std::string&, int) {
    return std::make_unique<NoConnection>();
}

} // namespace platform
