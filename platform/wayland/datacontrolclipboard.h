// The clipboard on wlroots compositors through zwlr_data_control_manager_v1: read and set without a focused
// window, the text served from a thread of its own to whoever pastes it.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;

namespace platform::wayland {

class Connection;

class DataControlClipboard final : public Clipboard {
public:
    DataControlClipboard(Connection& connection, const std::string& desktop);
    ~DataControlClipboard() override;

    bool throughToolkit() override { return false; }
    Result setClipboardText(const std::string& text) override;
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override { return owned_; }
    // The compositor keeps nothing of a program that ends: a holder takes the text over.
    bool clipboardOutlivesProgram() override { return false; }

    // For the protocol's listeners, on the connection's thread.
    void offered(zwlr_data_control_offer_v1* offer);
    void typeOffered(zwlr_data_control_offer_v1* offer, const char* mimeType);
    void selected(zwlr_data_control_offer_v1* offer);
    void dropOffer(zwlr_data_control_offer_v1* offer);
    void send(zwlr_data_control_source_v1* source, int fd);
    void cancelled(zwlr_data_control_source_v1* source);
    void deviceFinished();

private:
    Result none() const;

    Connection& connection_;
    std::string desktop_;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    // On the connection's thread: the offers the compositor announced with their types, the clipboard's, and
    // this program's own source with its text.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers_;
    zwlr_data_control_offer_v1* selection_ = nullptr;
    zwlr_data_control_source_v1* source_ = nullptr;
    std::shared_ptr<const std::string> text_;
    std::atomic<bool> owned_{false};
};

} // namespace platform::wayland
