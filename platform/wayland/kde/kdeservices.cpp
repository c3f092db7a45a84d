/*
 * Builds the service objects of a Plasma session and hands out references to them. The constructor
 * first settles the desktop entry, then asks the session bus for KWin, and then makes the
 * script-based services and the screen grabs. Trouble met on the way does not stop it: the reasons
 * are kept as texts and flags for the services and callers to report later.
 */
#include "kdeservices.h"

#include "platform/wayland/kde/kwinfakeinput.h"
#include "platform/wayland/kde/kwinhotkeys.h"
#include "platform/wayland/kde/kwinpermission.h"
#include "platform/wayland/kde/kwinscreenshot.h"
#include "platform/wayland/kde/kwinscripts.h"
#include "platform/wayland/kde/kwinwindows.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/x11/userfolders.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdlib>

namespace platform::wayland::kde {

bool IsKWin(const Connection& connection) {
    return connection.offers("org_kde_plasma_shell") || connection.offers("kde_output_device_v2");
}

KdeServices::KdeServices(Connection& connection, const std::string& desktop) {
    // KWin reads the program's desktop entry when the program first asks for its restricted interfaces; written
    // now, it has been read by the time a script moves the pointer.
    const std::string executable = x11::executablePath();
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const PermissionEntry entry = EnsurePermissionEntry(executable, dataDirs ? dataDirs : "");
    const std::string path = PermissionEntryPath(executable);
    std::string refusedWhy;
    switch (entry) {
    case PermissionEntry::Present:
        refusedWhy = "本程序的桌面文件(安装的菜单项，或 " + path + ")在，KWin 却没有接受它";
        break;
    case PermissionEntry::Written:
        refusedWhy = "本程序写了 " + path + "，KWin 却没有接受它";
        break;
    case PermissionEntry::Failed:
        refusedWhy = "本程序无法写入 " + path;
        break;
    }
    // Only an entry written just now makes the input retry for a while on first use; otherwise
    // KWin's first refusal is reported at once.
    input_ = std::make_unique<KWinFakeInput>(desktop, refusedWhy, entry == PermissionEntry::Written);

    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    onBus_ = bus && bus->isServiceRegistered(QStringLiteral("org.kde.KWin")).value();
    // Windows and hotkeys are built on scripts_, so it must exist first. Being declared before
    // them in the class, it is also destroyed after them.
    scripts_ = std::make_unique<KWinScripts>(desktop);
    windows_ = std::make_unique<KWinWindows>(*scripts_);
    hotkeys_ = std::make_unique<KWinHotkeys>(*scripts_, desktop);
    if (!onBus_)
        screenShotMissing_ = "KWin 不在会话总线上(org.kde.KWin)，没有它的截屏接口";
    else
        ScreenShotOffered(screenShotMissing_);
    screen_ = std::make_unique<KWinScreenShot>(
        [&connection](int& x, int& y, int& width, int& height) {
            Layout layout;
            // The layout is read anew at each request, inside the connection's call(); if that
            // fails, the four values stay untouched.
            if (!connection.call([&] { layout = LayoutOf(connection.outputs()); })) return false;
            x = layout.x;
            y = layout.y;
            width = layout.width;
            height = layout.height;
            return true;
        },
        desktop);
}

KdeServices::~KdeServices() = default;

Input& KdeServices::input() {
    return *input_;
}
Windows& KdeServices::windows() {
    return *windows_;
}
// The same object serves windows() and pointer().
Pointer& KdeServices::pointer() {
    return *windows_;
}
Hotkeys& KdeServices::hotkeys() {
    return *hotkeys_;
}
ScreenGrab& KdeServices::screenGrab() {
    return *screen_;
}

} // namespace platform::wayland::kde
