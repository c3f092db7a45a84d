#include "kwinwindows.h"

#include "platform/wayland/kde/kwinscripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace platform::wayland::kde {

namespace {

// Every window KWin manages, with what the search, the placing and the window under a point need.
const char kListWindows[] = R"(
var list = workspace.clientList();
var windows = [];
function box(r) { return [r.x, r.y, r.width, r.height]; }
for (var i = 0; i < list.length; i++) {
    var c = list[i];
    windows.push({id: String(c.internalId), caption: String(c.caption), resourceClass: String(c.resourceClass),
                  resourceName: String(c.resourceName), frame: box(c.frameGeometry), buffer: box(c.bufferGeometry),
                  minimized: !!c.minimized, desktopWindow: !!c.desktopWindow,
                  current: c.onAllDesktops || c.desktop === workspace.currentDesktop, stacking: c.stackingOrder});
}
answer(JSON.stringify(windows));
)";

// Restored, on its desktop, and active, which raises it; "gone" when it has closed since.
const char kShowWindow[] = R"(
var list = workspace.clientList();
var found = null;
for (var i = 0; i < list.length; i++)
    if (String(list[i].internalId) === wanted) found = list[i];
if (!found) {
    answer("gone");
} else {
    if (found.minimized) found.minimized = false;
    if (!found.onAllDesktops && found.desktop > 0) workspace.currentDesktop = found.desktop;
    workspace.activeClient = found;
    answer("shown");
}
)";

const char kPointer[] = "answer(JSON.stringify([workspace.cursorPos.x, workspace.cursorPos.y]));";

void readBox(const QJsonValue& value, int (&box)[4]) {
    const QJsonArray numbers = value.toArray();
    for (int i = 0; i < 4; ++i)
        box[i] = static_cast<int>(std::lround(numbers.at(i).toDouble()));
}

bool contains(const int (&box)[4], int x, int y) {
    return x >= box[0] && y >= box[1] && x < box[0] + box[2] && y < box[1] + box[3];
}

// What a script said when it failed inside KWin.
std::string scriptError(const std::string& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(answer));
    return document.isObject() ? document.object().value(QStringLiteral("error")).toString().toStdString()
                               : std::string();
}

} // namespace

bool ParseWindowList(const std::string& answer, std::vector<KWinWindow>& windows) {
    windows.clear();
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(answer));
    if (!document.isArray()) return false;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        KWinWindow window;
        window.uuid = object.value(QStringLiteral("id")).toString().toStdString();
        window.caption = object.value(QStringLiteral("caption")).toString().toStdString();
        window.resourceClass = object.value(QStringLiteral("resourceClass")).toString().toStdString();
        window.resourceName = object.value(QStringLiteral("resourceName")).toString().toStdString();
        readBox(object.value(QStringLiteral("frame")), window.frame);
        readBox(object.value(QStringLiteral("buffer")), window.buffer);
        window.minimized = object.value(QStringLiteral("minimized")).toBool();
        window.desktopWindow = object.value(QStringLiteral("desktopWindow")).toBool();
        window.onCurrentDesktop = object.value(QStringLiteral("current")).toBool(true);
        window.stacking = object.value(QStringLiteral("stacking")).toInt();
        if (!window.uuid.empty()) windows.push_back(window);
    }
    return true;
}

void ClientCorner(const KWinWindow& window, int& x, int& y) {
    const int* frame = window.frame;
    const int* buffer = window.buffer;
    const bool decoratedAround = buffer[0] >= frame[0] && buffer[1] >= frame[1] &&
                                 buffer[0] + buffer[2] <= frame[0] + frame[2] &&
                                 buffer[1] + buffer[3] <= frame[1] + frame[3];
    x = decoratedAround ? buffer[0] : frame[0];
    y = decoratedAround ? buffer[1] : frame[1];
}

const KWinWindow* TopWindowAt(const std::vector<KWinWindow>& windows, int x, int y) {
    const KWinWindow* top = nullptr;
    for (const KWinWindow& window : windows)
        if (!window.minimized && !window.desktopWindow && window.onCurrentDesktop && contains(window.frame, x, y) &&
            (!top || window.stacking > top->stacking))
            top = &window;
    return top;
}

KWinWindows::KWinWindows(KWinScripts& scripts) : scripts_(scripts) {}

Result KWinWindows::noAnswer(const Result& failed, const std::string& answer) {
    if (failed == Status::NotAvailable) return failed;
    return Result::failure(failed.ok() ? "KWin 脚本出错：" + scriptError(answer) : failed.reason());
}

Result KWinWindows::list(std::vector<KWinWindow>& windows) {
    std::string answer;
    const Result ran = scripts_.run(Service::Windows, kListWindows, answer);
    if (!ran.ok() || !ParseWindowList(answer, windows)) return noAnswer(ran, answer);
    return Result::success();
}

WindowId KWinWindows::idOf(const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = ids_.emplace(uuid, next_);
    if (added) ++next_;
    return it->second;
}

std::string KWinWindows::uuidOf(WindowId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [uuid, known] : ids_)
        if (known == id) return uuid;
    return std::string();
}

Result KWinWindows::findWindow(const std::string& classOrTitle, WindowId& found) {
    found = 0;
    std::vector<KWinWindow> windows;
    const Result listed = list(windows);
    if (!listed.ok()) return listed;
    for (const KWinWindow& window : windows)
        if (window.resourceClass == classOrTitle || window.resourceName == classOrTitle) {
            found = idOf(window.uuid);
            return Result::success();
        }
    for (const KWinWindow& window : windows)
        if (window.caption == classOrTitle) {
            found = idOf(window.uuid);
            return Result::success();
        }
    return Result::success();
}

Result KWinWindows::showWindow(WindowId window) {
    const std::string uuid = uuidOf(window);
    if (uuid.empty()) return Result::failure();
    std::string answer;
    const Result ran =
        scripts_.run(Service::Windows, "var wanted = " + KWinScripts::JsString(uuid) + ";\n" + kShowWindow, answer);
    if (!ran.ok()) return noAnswer(ran, answer);
    if (answer == "shown") return Result::success();
    return answer == "gone" ? Result::failure() : noAnswer(ran, answer);
}

Result KWinWindows::clientOrigin(WindowId window, int& x, int& y) {
    x = y = 0;
    const std::string uuid = uuidOf(window);
    std::vector<KWinWindow> windows;
    const Result listed = uuid.empty() ? Result::failure() : list(windows);
    if (!listed.ok()) return listed;
    for (const KWinWindow& each : windows)
        if (each.uuid == uuid) {
            ClientCorner(each, x, y);
            return Result::success();
        }
    return Result::failure();
}

Result KWinWindows::windowAt(int x, int y, WindowInfo& out) {
    out = WindowInfo();
    std::vector<KWinWindow> windows;
    const Result listed = list(windows);
    if (!listed.ok()) return listed;
    const KWinWindow* top = TopWindowAt(windows, x, y);
    if (!top) return Result::failure(); // the bare desktop
    out.id = idOf(top->uuid);
    out.windowClass = top->resourceClass.empty() ? top->resourceName : top->resourceClass;
    out.title = top->caption;
    ClientCorner(*top, out.clientX, out.clientY);
    return Result::success();
}

Result KWinWindows::pointerPosition(int& x, int& y) {
    x = y = 0;
    std::string answer;
    const Result ran = scripts_.run(Service::Pointer, kPointer, answer);
    const QJsonArray position = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).array();
    if (!ran.ok() || position.size() != 2) return noAnswer(ran, answer);
    x = static_cast<int>(std::floor(position.at(0).toDouble()));
    y = static_cast<int>(std::floor(position.at(1).toDouble()));
    return Result::success();
}

} // namespace platform::wayland::kde
