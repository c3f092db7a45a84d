#include "focusclipboard.h"

#include "platform/wayland/clipboardtransfer.h"
#include "platform/wayland/seatkeyboard.h"
#include "platform/wayland/waylandconnection.h"

#include "xdg-shell-client.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

// How long the compositor may take to give the program's window the focus.
constexpr int kFocusTimeoutMs = 2000;

FocusClipboard* self(void* data) {
    return static_cast<FocusClipboard*>(data);
}

void onOfferType(void* data, wl_data_offer* offer, const char* mimeType) {
    self(data)->typeOffered(offer, mimeType);
}
void onSourceActions(void*, wl_data_offer*, uint32_t) {}
void onAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {onOfferType, onSourceActions, onAction};

void onDataOffer(void* data, wl_data_device*, wl_data_offer* offer) {
    self(data)->offered(offer);
}
void onDragEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {}
void onDragLeave(void*, wl_data_device*) {}
void onDragMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void onDrop(void*, wl_data_device*) {}
void onSelection(void* data, wl_data_device*, wl_data_offer* offer) {
    self(data)->selected(offer);
}
const wl_data_device_listener kDeviceListener = {onDataOffer,  onDragEnter, onDragLeave,
                                                 onDragMotion, onDrop,      onSelection};

void onTarget(void*, wl_data_source*, const char*) {}
void onSend(void* data, wl_data_source* source, const char*, int32_t fd) {
    self(data)->send(source, fd);
}
void onCancelled(void* data, wl_data_source* source) {
    self(data)->cancelled(source);
}
void onDndDropped(void*, wl_data_source*) {}
void onDndFinished(void*, wl_data_source*) {}
void onSourceAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSourceListener = {onTarget,     onSend,        onCancelled,
                                                 onDndDropped, onDndFinished, onSourceAction};

void onPing(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShellListener = {onPing};

void onSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
    self(data)->configured(serial);
}
const xdg_surface_listener kSurfaceListener = {onSurfaceConfigure};

void onToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void onToplevelClose(void*, xdg_toplevel*) {}
const xdg_toplevel_listener kToplevelListener = {onToplevelConfigure, onToplevelClose, nullptr, nullptr};

// One transparent pixel: a window the user does not see while it holds the focus.
wl_buffer* transparentPixel(wl_shm* shm) {
    const int fd = memfd_create("rvx-clipboard", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 4) != 0) {
        if (fd >= 0) close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, 4);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_ARGB8888); // zero: transparent
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

} // namespace

// The program's window while it takes the focus.
struct FocusClipboard::FocusWindow {
    wl_surface* surface = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    bool configured = false;
    bool focused = false;
    std::uint32_t serial = 0;

    ~FocusWindow() {
        if (toplevel) xdg_toplevel_destroy(toplevel);
        if (shellSurface) xdg_surface_destroy(shellSurface);
        if (surface) wl_surface_destroy(surface);
        if (buffer) wl_buffer_destroy(buffer);
    }
};

FocusClipboard::FocusClipboard(Connection& connection, SeatKeyboard& keyboard, const std::string& desktop,
                               std::function<bool()> giveKeyboard)
    : connection_(connection), keyboard_(keyboard), desktop_(desktop), giveKeyboard_(std::move(giveKeyboard)) {
    connection_.call([this] {
        compositor_ = static_cast<wl_compositor*>(connection_.bind(&wl_compositor_interface, 4));
        shell_ = static_cast<xdg_wm_base*>(connection_.bind(&xdg_wm_base_interface, 1));
        manager_ = static_cast<wl_data_device_manager*>(connection_.bind(&wl_data_device_manager_interface, 3));
        if (!keyboard_.seat() || !compositor_ || !shell_ || !manager_) return;
        xdg_wm_base_add_listener(shell_, &kShellListener, this);
        device_ = wl_data_device_manager_get_data_device(manager_, keyboard_.seat());
        wl_data_device_add_listener(device_, &kDeviceListener, this);
        keyboard_.setFocusListener([this](wl_surface* surface, bool entered, std::uint32_t serial) {
            if (!window_ || surface != window_->surface) return;
            window_->focused = entered;
            if (entered) window_->serial = serial;
        });
    });
}

FocusClipboard::~FocusClipboard() {
    connection_.call([this] {
        keyboard_.setFocusListener(nullptr);
        window_.reset();
        for (const auto& [offer, types] : offers_)
            wl_data_offer_destroy(offer);
        offers_.clear();
        if (source_) wl_data_source_destroy(source_);
        if (device_) wl_data_device_release(device_);
        if (manager_) wl_data_device_manager_destroy(manager_);
        if (shell_) xdg_wm_base_destroy(shell_);
        if (compositor_) wl_compositor_destroy(compositor_);
        connection_.flush();
    });
}

void FocusClipboard::offered(wl_data_offer* offer) {
    offers_[offer];
    wl_data_offer_add_listener(offer, &kOfferListener, this);
}

void FocusClipboard::typeOffered(wl_data_offer* offer, const char* mimeType) {
    const auto it = offers_.find(offer);
    if (it != offers_.end()) it->second.emplace_back(mimeType);
}

void FocusClipboard::selected(wl_data_offer* offer) {
    if (selection_ && selection_ != offer) {
        offers_.erase(selection_);
        wl_data_offer_destroy(selection_);
    }
    selection_ = offer;
}

void FocusClipboard::send(wl_data_source* source, int fd) {
    if (source == source_ && text_)
        ServeClipboardText(text_, fd);
    else
        close(fd);
}

void FocusClipboard::cancelled(wl_data_source* source) {
    // Another program took the clipboard.
    if (source == source_) {
        source_ = nullptr;
        owned_ = false;
    }
    wl_data_source_destroy(source);
}

void FocusClipboard::configured(std::uint32_t serial) {
    if (!window_) return;
    xdg_surface_ack_configure(window_->shellSurface, serial);
    if (!window_->configured) {
        wl_surface_attach(window_->surface, window_->buffer, 0, 0);
        wl_surface_damage(window_->surface, 0, 0, 1, 1);
        wl_surface_commit(window_->surface);
    }
    window_->configured = true;
}

Result FocusClipboard::unavailable(const std::string& why) const {
    return Result::unavailable(UnavailableText(Service::Clipboard, desktop_, why));
}

Result FocusClipboard::withFocus(const std::function<void(std::uint32_t serial)>& task) {
    if (!device_) return unavailable("合成器不提供剪贴板(wl_data_device_manager)或窗口(xdg_wm_base)");
    if (!keyboard_.present()) {
        // The seat gets its keyboard a moment after the session that brings it.
        if (giveKeyboard_ && giveKeyboard_())
            for (int waited = 0; waited < 1000 && !keyboard_.present(); waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!keyboard_.present()) return unavailable("这个合成器只让有键盘焦点的窗口用剪贴板，而这个会话没有键盘");
    }
    bool focused = false;
    if (!connection_.call([&] {
            window_ = std::make_unique<FocusWindow>();
            FocusWindow& window = *window_;
            window.buffer = transparentPixel(connection_.shm());
            window.surface = wl_compositor_create_surface(compositor_);
            window.shellSurface = xdg_wm_base_get_xdg_surface(shell_, window.surface);
            xdg_surface_add_listener(window.shellSurface, &kSurfaceListener, this);
            window.toplevel = xdg_surface_get_toplevel(window.shellSurface);
            xdg_toplevel_add_listener(window.toplevel, &kToplevelListener, this);
            xdg_toplevel_set_app_id(window.toplevel, "rendavoxil-clipboard");
            xdg_toplevel_set_title(window.toplevel, "Rendavoxil clipboard");
            wl_surface_commit(window.surface);
            connection_.dispatchUntil([&window] { return window.focused; }, kFocusTimeoutMs);
            focused = window.focused;
            if (focused) {
                connection_.roundtrip(); // the selection the focus brings
                task(window.serial);
            }
            window_.reset(); // the focus goes back to where it was
            connection_.flush();
        }))
        return ConnectionGone(Service::Clipboard, desktop_);
    return focused ? Result::success() : unavailable("合成器没有把键盘焦点交给本程序的窗口");
}

Result FocusClipboard::setClipboardText(const std::string& text) {
    return withFocus([&](std::uint32_t serial) {
        wl_data_source* previous = source_;
        source_ = nullptr;
        if (!text.empty()) {
            text_ = std::make_shared<const std::string>(text);
            source_ = wl_data_device_manager_create_data_source(manager_);
            wl_data_source_add_listener(source_, &kSourceListener, this);
            for (std::size_t i = 0; i < kClipboardTextTypeCount; ++i)
                wl_data_source_offer(source_, kClipboardTextTypes[i]);
        }
        wl_data_device_set_selection(device_, source_, serial); // none: the clipboard is emptied
        if (previous) wl_data_source_destroy(previous);
        owned_ = source_ != nullptr;
        connection_.roundtrip(); // a paste right after this sees the new text
    });
}

Result FocusClipboard::clipboardText(std::string& text) {
    text.clear();
    bool own = false;
    connection_.call([&] {
        if (!source_) return;
        own = true; // this program's own text: no need to ask the compositor for it
        text = *text_;
    });
    if (own) return Result::success();
    int readFd = -1;
    const Result focused = withFocus([&](std::uint32_t) {
        if (!selection_) return;
        const std::vector<std::string>& types = offers_[selection_];
        for (std::size_t i = 0; i < kClipboardTextTypeCount; ++i) {
            if (std::find(types.begin(), types.end(), kClipboardTextTypes[i]) == types.end()) continue;
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) return;
            wl_data_offer_receive(selection_, kClipboardTextTypes[i], fds[1]);
            connection_.flush();
            close(fds[1]);
            readFd = fds[0];
            return;
        }
    });
    if (!focused.ok()) return focused;
    // Read here, not on the connection's thread, which goes on serving the compositor meanwhile.
    if (readFd >= 0) ReadClipboardText(readFd, text);
    return Result::success();
}

} // namespace platform::wayland
