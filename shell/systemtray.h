// The notification-area icon: brings the hidden window back and quits the program from its menu;
// the window swaps its picture while a script runs.
#pragma once

#include <QSystemTrayIcon>

class QAction;
class QMenu;

// The program's picture while no script runs: the tray's idle icon and every window's icon.
QString IdleIconPath();

class SystemTray : public QSystemTrayIcon {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent);
    ~SystemTray() override;

    QMenu* menu() const { return menu_; }

signals:
    void showWidget();

public slots:
    void UiQuit();
    void ShowUi();

private:
    QMenu* menu_;
};
