#include "displaylayout.h"

#include "platform/wayland/gnome/sessionbus.h"

#include <QDBusArgument>
#include <QMap>
#include <QSize>
#include <algorithm>
#include <cmath>

namespace platform::wayland::gnome {

namespace {

const QString kDisplayConfig = QStringLiteral("org.gnome.Mutter.DisplayConfig");

// The current mode's size of each monitor, by connector: a((ssss)a(siiddada{sv})a{sv}).
QMap<QString, QSize> currentModes(const QDBusArgument& monitors) {
    QMap<QString, QSize> sizes;
    monitors.beginArray();
    while (!monitors.atEnd()) {
        monitors.beginStructure();
        QString connector, vendor, product, serial;
        monitors.beginStructure();
        monitors >> connector >> vendor >> product >> serial;
        monitors.endStructure();
        monitors.beginArray();
        while (!monitors.atEnd()) {
            QString id;
            int width = 0, height = 0;
            double refresh = 0, preferredScale = 0;
            QList<double> scales;
            QVariantMap properties;
            monitors.beginStructure();
            monitors >> id >> width >> height >> refresh >> preferredScale >> scales >> properties;
            monitors.endStructure();
            if (properties.value("is-current").toBool()) sizes.insert(connector, QSize(width, height));
        }
        monitors.endArray();
        QVariantMap properties;
        monitors >> properties;
        monitors.endStructure();
    }
    monitors.endArray();
    return sizes;
}

} // namespace

bool ReadMonitors(SessionBus& bus, std::vector<Rect>& monitors) {
    monitors.clear();
    const QDBusMessage reply =
        bus.call(kDisplayConfig, "/org/gnome/Mutter/DisplayConfig", kDisplayConfig, "GetCurrentState");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 4) return false;
    const QMap<QString, QSize> modes = currentModes(reply.arguments().at(1).value<QDBusArgument>());
    // With the logical layout (1, GNOME's default on Wayland) a monitor's size in the stage is its mode's
    // divided by its scale; with the physical one (2) it is the mode's.
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().at(3));
    const bool logical = properties.value("layout-mode", 1u).toUInt() != 2;
    const QDBusArgument logicalMonitors = reply.arguments().at(2).value<QDBusArgument>();
    logicalMonitors.beginArray(); // a(iiduba(ssss)a{sv})
    while (!logicalMonitors.atEnd()) {
        int x = 0, y = 0;
        double scale = 1;
        uint transform = 0;
        bool primary = false;
        QSize size;
        logicalMonitors.beginStructure();
        logicalMonitors >> x >> y >> scale >> transform >> primary;
        logicalMonitors.beginArray();
        while (!logicalMonitors.atEnd()) {
            QString connector, vendor, product, serial;
            logicalMonitors.beginStructure();
            logicalMonitors >> connector >> vendor >> product >> serial;
            logicalMonitors.endStructure();
            if (size.isEmpty()) size = modes.value(connector);
        }
        logicalMonitors.endArray();
        QVariantMap monitorProperties;
        logicalMonitors >> monitorProperties;
        logicalMonitors.endStructure();
        if (transform % 2 == 1) size.transpose(); // turned by 90 or 270 degrees
        if (logical && scale > 0)
            size = QSize(static_cast<int>(std::lround(size.width() / scale)),
                         static_cast<int>(std::lround(size.height() / scale)));
        if (!size.isEmpty()) monitors.push_back({x, y, size.width(), size.height()});
    }
    logicalMonitors.endArray();
    return !monitors.empty();
}

Rect BoundsOf(const std::vector<Rect>& monitors) {
    if (monitors.empty()) return Rect();
    int left = monitors.front().x, top = monitors.front().y, right = left, bottom = top;
    for (const Rect& monitor : monitors) {
        left = std::min(left, monitor.x);
        top = std::min(top, monitor.y);
        right = std::max(right, monitor.x + monitor.width);
        bottom = std::max(bottom, monitor.y + monitor.height);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace platform::wayland::gnome
