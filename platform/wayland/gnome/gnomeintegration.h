// The desktop integration of a GNOME session: what POSIX desktops share (autostart, the .rvx type), and the
// program's GNOME Shell extension installed for the user and switched on.
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

namespace platform::wayland::gnome {

class SessionBus;

class GnomeIntegration final : public Integration {
public:
    // shared serves what is not GNOME's own.
    explicit GnomeIntegration(Integration& shared);
    ~GnomeIntegration() override;

    Result setAutostart(bool enabled, const std::string& programPath) override {
        return shared_.setAutostart(enabled, programPath);
    }
    Result setFileAssociation(bool enabled, const std::string& programPath) override {
        return shared_.setFileAssociation(enabled, programPath);
    }
    int refreshTrayArea() override { return shared_.refreshTrayArea(); }
    Result enableShellExtension(const std::string& executablePath, std::string& report) override;

private:
    Integration& shared_;
    std::unique_ptr<SessionBus> bus_; // the shell and its settings; works before the compositor runs
};

} // namespace platform::wayland::gnome
