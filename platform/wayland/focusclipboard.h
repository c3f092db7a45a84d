// The clipboard on compositors without data-control (GNOME's): the core protocol's wl_data_device, which gives
// the clipboard only to the window with the keyboard focus. For the moment it sets or reads the clipboard the
// program shows a one-pixel window of its own, waits for the focus and goes; the text it set is served from
// the connection's thread until another program takes the clipboard. Without a keyboard on the seat (a
// headless session before any input) no window gets the focus, and the service says so.
#pragma once

#include "platform/platform.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_surface;
struct wl_data_device_manager;
struct wl_data_device;
struct wl_data_source;
struct wl_data_offer;
struct xdg_wm_base;

namespace platform::wayland {

class Connection;
class SeatKeyboard;

class FocusClipboard final : public Clipboard {
public:
    // keyboard is the seat's; giveKeyboard, when set, may give the seat a keyboard (GNOME: the program's
    // remote-desktop session) and says whether it did.
    FocusClipboard(Connection& connection, SeatKeyboard& keyboard, const std::string& desktop,
                   std::function<bool()> giveKeyboard);
    ~FocusClipboard() override;

    bool throughToolkit() override { return false; }
    Result setClipboardText(const std::string& text) override;
    Result clipboardText(std::string& text) override;
    bool ownsClipboard() override { return owned_; }
    // The compositor keeps nothing of a program that ends: a holder takes the text over.
    bool clipboardOutlivesProgram() override { return false; }

    // For the protocol's listeners, on the connection's thread.
    void offered(wl_data_offer* offer);
    void typeOffered(wl_data_offer* offer, const char* mimeType);
    void selected(wl_data_offer* offer);
    void send(wl_data_source* source, int fd);
    void cancelled(wl_data_source* source);
    void configured(std::uint32_t serial);

private:
    struct FocusWindow;
    // With a focused window of the program's own, on the connection's thread: task gets the focus's serial.
    // NotAvailable when the seat has no keyboard, Failed when the focus did not come.
    Result withFocus(const std::function<void(std::uint32_t serial)>& task);
    Result unavailable(const std::string& why) const;

    Connection& connection_;
    SeatKeyboard& keyboard_;
    std::string desktop_;
    std::function<bool()> giveKeyboard_;
    // On the connection's thread.
    wl_compositor* compositor_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    wl_data_device_manager* manager_ = nullptr;
    wl_data_device* device_ = nullptr;
    std::unique_ptr<FocusWindow> window_; // while it is shown
    std::map<wl_data_offer*, std::vector<std::string>> offers_;
    wl_data_offer* selection_ = nullptr;
    wl_data_source* source_ = nullptr;
    std::shared_ptr<const std::string> text_;
    std::atomic<bool> owned_{false};
};

} // namespace platform::wayland
