#include "datacontrolclipboard.h"

#include "platform/wayland/clipboardtransfer.h"
#include "platform/wayland/waylandconnection.h"

#include "wlr-data-control-unstable-v1-client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

void onOffer(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType) {
    static_cast<DataControlClipboard*>(data)->typeOffered(offer, mimeType);
}
const zwlr_data_control_offer_v1_listener kOfferListener = {onOffer};

void onDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static_cast<DataControlClipboard*>(data)->offered(offer);
}
void onSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    static_cast<DataControlClipboard*>(data)->selected(offer);
}
void onFinished(void* data, zwlr_data_control_device_v1*) {
    static_cast<DataControlClipboard*>(data)->deviceFinished();
}
void onPrimarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    if (offer) static_cast<DataControlClipboard*>(data)->dropOffer(offer); // the program has no use for it
}
const zwlr_data_control_device_v1_listener kDeviceListener = {onDataOffer, onSelection, onFinished, onPrimarySelection};

void onSend(void* data, zwlr_data_control_source_v1* source, const char*, int32_t fd) {
    static_cast<DataControlClipboard*>(data)->send(source, fd);
}
void onCancelled(void* data, zwlr_data_control_source_v1* source) {
    static_cast<DataControlClipboard*>(data)->cancelled(source);
}
const zwlr_data_control_source_v1_listener kSourceListener = {onSend, onCancelled};

} // namespace

DataControlClipboard::DataControlClipboard(Connection& connection, const std::string& desktop)
    : connection_(connection), desktop_(desktop) {
    connection_.call([this] {
        manager_ =
            static_cast<zwlr_data_control_manager_v1*>(connection_.bind(&zwlr_data_control_manager_v1_interface, 2));
        if (!manager_ || !connection_.seat()) return;
        device_ = zwlr_data_control_manager_v1_get_data_device(manager_, connection_.seat());
        zwlr_data_control_device_v1_add_listener(device_, &kDeviceListener, this);
        connection_.roundtrip(); // the selection there is now
    });
}

DataControlClipboard::~DataControlClipboard() {
    connection_.call([this] {
        for (const auto& [offer, types] : offers_)
            zwlr_data_control_offer_v1_destroy(offer);
        offers_.clear();
        if (source_) zwlr_data_control_source_v1_destroy(source_);
        if (device_) zwlr_data_control_device_v1_destroy(device_);
        if (manager_) zwlr_data_control_manager_v1_destroy(manager_);
        connection_.flush();
    });
}

void DataControlClipboard::offered(zwlr_data_control_offer_v1* offer) {
    offers_[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, this);
}

void DataControlClipboard::typeOffered(zwlr_data_control_offer_v1* offer, const char* mimeType) {
    const auto it = offers_.find(offer);
    if (it != offers_.end()) it->second.emplace_back(mimeType);
}

void DataControlClipboard::selected(zwlr_data_control_offer_v1* offer) {
    if (selection_ && selection_ != offer) dropOffer(selection_);
    selection_ = offer;
}

void DataControlClipboard::dropOffer(zwlr_data_control_offer_v1* offer) {
    if (offer == selection_) selection_ = nullptr;
    offers_.erase(offer);
    zwlr_data_control_offer_v1_destroy(offer);
}

void DataControlClipboard::send(zwlr_data_control_source_v1* source, int fd) {
    if (source == source_ && text_)
        ServeClipboardText(text_, fd);
    else
        close(fd);
}

void DataControlClipboard::cancelled(zwlr_data_control_source_v1* source) {
    // Another program took the clipboard.
    if (source == source_) {
        source_ = nullptr;
        owned_ = false;
    }
    zwlr_data_control_source_v1_destroy(source);
}

void DataControlClipboard::deviceFinished() {
    if (device_) zwlr_data_control_device_v1_destroy(device_);
    device_ = nullptr;
}

Result DataControlClipboard::none() const {
    return Result::unavailable(
        UnavailableText(Service::Clipboard, desktop_, "合成器不提供剪贴板协议(zwlr_data_control_manager_v1)"));
}

Result DataControlClipboard::setClipboardText(const std::string& text) {
    bool device = false;
    if (!connection_.call([&] {
            if (!device_) return;
            device = true;
            zwlr_data_control_source_v1* previous = source_;
            source_ = nullptr;
            if (!text.empty()) {
                text_ = std::make_shared<const std::string>(text);
                source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
                zwlr_data_control_source_v1_add_listener(source_, &kSourceListener, this);
                for (std::size_t i = 0; i < kClipboardTextTypeCount; ++i)
                    zwlr_data_control_source_v1_offer(source_, kClipboardTextTypes[i]);
            }
            zwlr_data_control_device_v1_set_selection(device_, source_); // none: the clipboard is emptied
            if (previous) zwlr_data_control_source_v1_destroy(previous);
            owned_ = source_ != nullptr;
            connection_.roundtrip(); // a paste right after this sees the new text
        }))
        return ConnectionGone(Service::Clipboard, desktop_);
    return device ? Result::success() : none();
}

Result DataControlClipboard::clipboardText(std::string& text) {
    text.clear();
    bool device = false;
    int readFd = -1;
    if (!connection_.call([&] {
            if (!device_) return;
            device = true;
            if (source_) { // this program's own text: no need to ask the compositor for it
                text = *text_;
                return;
            }
            if (!selection_) return;
            const std::vector<std::string>& types = offers_[selection_];
            for (std::size_t i = 0; i < kClipboardTextTypeCount; ++i) {
                const char* wanted = kClipboardTextTypes[i];
                if (std::find(types.begin(), types.end(), wanted) == types.end()) continue;
                int fds[2];
                if (pipe2(fds, O_CLOEXEC) != 0) return;
                zwlr_data_control_offer_v1_receive(selection_, wanted, fds[1]);
                connection_.flush();
                close(fds[1]);
                readFd = fds[0];
                return;
            }
        }))
        return ConnectionGone(Service::Clipboard, desktop_);
    if (!device) return none();
    if (readFd < 0) return Result::success(); // no text on the clipboard (or the program's own)
    // Read here, not on the connection's thread, which goes on serving the compositor meanwhile.
    ReadClipboardText(readFd, text);
    return Result::success();
}

} // namespace platform::wayland
