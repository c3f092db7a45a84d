// The notification-area sweep after a replaced instance: the pointer is run across the icon toolbars so that
// the shell notices the icon of the ended process and drops it.
#pragma once

namespace platform::win32 {

// Sends WM_MOUSEMOVE at every x from 1 to width - 1, at half the height, to the taskbar's icon toolbar
// (Shell_TrayWnd, TrayNotifyWnd, SysPager when present, ToolbarWindow32) and to the toolbar of the hidden-icons
// window. Returns how many messages were sent: 0 when no such toolbar exists (the shell draws its tray
// differently, or there is no shell).
int sweepNotificationArea();

} // namespace platform::win32
