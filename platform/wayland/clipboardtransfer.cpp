#include "clipboardtransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform::wayland {

namespace {
// A transfer that stops flowing this long is given up.
constexpr int kTransferTimeoutMs = 5000;
// The longest text the program takes from the clipboard.
constexpr std::size_t kMaxText = std::size_t(128) << 20;
} // namespace

const char* const kClipboardTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};
const std::size_t kClipboardTextTypeCount = sizeof kClipboardTextTypes / sizeof kClipboardTextTypes[0];

void ServeClipboardText(std::shared_ptr<const std::string> text, int fd) {
    std::thread([text = std::move(text), fd] {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        std::size_t done = 0;
        while (done < text->size()) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, kTransferTimeoutMs) <= 0) break;
            const ssize_t written = write(fd, text->data() + done, text->size() - done);
            if (written < 0 && errno == EAGAIN) continue;
            if (written <= 0) break;
            done += static_cast<std::size_t>(written);
        }
        close(fd);
    }).detach();
}

void ReadClipboardText(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, kTransferTimeoutMs) <= 0) break;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0 || text.size() + static_cast<std::size_t>(got) > kMaxText) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
}

} // namespace platform::wayland
