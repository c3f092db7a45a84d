#include "systemtray.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

QString IdleIconPath() {
    return QStringLiteral(":/images/Kelvantoria_2.ico");
}

SystemTray::SystemTray(QObject* parent) : QSystemTrayIcon(parent), menu_(new QMenu) {
    auto* showAction = new QAction(QStringLiteral("软件设置"), this);
    auto* quitAction = new QAction(QStringLiteral("退出程序"), this);
    menu_->addAction(showAction);
    menu_->addAction(quitAction);
    setContextMenu(menu_);
    setIcon(QIcon(IdleIconPath()));
    setToolTip(QStringLiteral("澜岫桌面编程"));
    show();
    connect(showAction, &QAction::triggered, this, &SystemTray::ShowUi);
    connect(quitAction, &QAction::triggered, this, &SystemTray::UiQuit);
}

SystemTray::~SystemTray() {
    delete menu_;
} // the menu has no parent widget

void SystemTray::UiQuit() {
    QCoreApplication::quit();
}

void SystemTray::ShowUi() {
    emit showWidget();
}
