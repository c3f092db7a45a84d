/*
 * Reads the extension's JSON into ShellWindow values and searches them. The vector keeps the
 * JSON's order, bottom of the stack first, so searches by name or point walk it backwards and stop
 * at the topmost match. Pointers returned lead into the caller's vector and last only as long as
 * it stays unchanged.
 */
#include "shellwindows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform::wayland::gnome {

namespace {

bool rectOf(const QJsonValue& value, Rect& rect) {
    const QJsonArray parts = value.toArray();
    if (parts.size() != 4) return false;
    // Only the number of parts is checked; toInt() makes 0 of a part that is not a whole number.
    rect = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
    return true;
}

template <class Match> WindowId topmost(const std::vector<ShellWindow>& windows, Match match) {
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (match(*window)) return window->id;
    return 0;
}

} // namespace

bool ParseShellWindows(const QByteArray& json, std::vector<ShellWindow>& windows) {
    windows.clear();
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray()) return false;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        ShellWindow window;
        // Mutter's window ids are small counters: a JSON number holds them exactly.
        window.id = static_cast<WindowId>(object.value("id").toDouble());
        window.title = object.value("title").toString().toStdString();
        window.windowClass = object.value("wmClass").toString().toStdString();
        window.minimized = object.value("minimized").toBool();
        window.visible = object.value("visible").toBool();
        window.focused = object.value("focused").toBool();
        // One entry without an id or with a malformed rectangle rejects the whole list. The
        // entries before it remain in windows, so its contents count only when the result is true.
        if (!window.id || !rectOf(object.value("frame"), window.frame) ||
            !rectOf(object.value("client"), window.client))
            return false;
        windows.push_back(std::move(window));
    }
    return true;
}

WindowId FindShellWindow(const std::vector<ShellWindow>& windows, const std::string& name) {
    if (name.empty()) return 0;
    const WindowId byClass = topmost(windows, [&](const ShellWindow& w) { return w.windowClass == name; });
    // Class beats stacking: a bottom window of class "mail" wins over a higher one titled "mail".
    return byClass ? byClass : topmost(windows, [&](const ShellWindow& w) { return w.title == name; });
}

const ShellWindow* ShellWindowAt(const std::vector<ShellWindow>& windows, int x, int y) {
    return ShellWindowById(windows, topmost(windows, [&](const ShellWindow& w) {
                               return w.visible && !w.minimized && w.frame.holds(x, y);
                           }));
}

const ShellWindow* ShellWindowById(const std::vector<ShellWindow>& windows, WindowId id) {
    // Id 0 finds nothing, so a search by point that matched no window ends as null.
    for (const ShellWindow& window : windows)
        if (id && window.id == id) return &window;
    return nullptr;
}

} // namespace platform::wayland::gnome
