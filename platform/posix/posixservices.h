// The services that every desktop of a POSIX system shares, whatever draws its windows: processes from /proc,
// commands through /bin/sh, the user's folders, the terminal, sockets, and the freedesktop files and opener
// behind the desktop integration.
#pragma once

#include "platform/platform.h"

#include <memory>

namespace platform::x11 {
class InstanceLock;
}

namespace platform::posix {

class PosixServices : public Processes,
                      public Folders,
                      public Terminal,
                      public Connections,
                      public Integration,
                      public Opener {
public:
    PosixServices();
    ~PosixServices() override;

    int countProcessesByName(const std::string& exeName) override;
    int terminateProcessByName(const std::string& exeName, bool skipSelf) override;
    std::unique_ptr<RunningCommand> startCommand(const std::string& commandLine) override;
    Result startShutdown(const std::string& arguments) override;
    Result claimWindowInstance(bool& endedEarlier) override;
    bool pathExists(const std::string& pathPattern) override;
    std::string executablePath() override;
    std::string runtimeFolder() override;
    std::string dataFolder() override;
    bool inputIsTerminal() override;
    Result setTerminalEcho(bool on) override;
    std::unique_ptr<TcpConnection> openTcpConnection(const std::string& host, int port) override;
    Result setAutostart(bool enabled, const std::string& programPath) override;
    Result setFileAssociation(bool enabled, const std::string& programPath) override;
    int refreshTrayArea() override;
    Result openExternally(const std::string& addressOrPath) override;

private:
    std::unique_ptr<x11::InstanceLock> instanceLock_;
};

} // namespace platform::posix

namespace platform::posix {

// A desktop of a POSIX system: the services above, and those of the desktop's own kind from the backend
// derived from it.
class PosixDesktop : public Platform {
protected:
    explicit PosixDesktop(std::string desktopName);

private:
    PosixServices posix_;
};

} // namespace platform::posix
