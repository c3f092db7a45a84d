#include "inputrecording.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

InputRecording::InputRecording(platform::Platform& desktop, QObject* parent) : QObject(parent), desktop_(desktop) {}

InputRecording::~InputRecording() {
    if (recording_) desktop_.recording().stopInputRecording();
}

bool InputRecording::start(QString& error) {
    if (recording_) return true;
    events_.clear();
    droppingButton_ = false;
    // The events come on the backend's thread; they are judged on this one, in order.
    const platform::Result started =
        desktop_.recording().startInputRecording([this](const platform::InputEvent& event) {
            QMetaObject::invokeMethod(
                this, [this, event] { take(event); }, Qt::QueuedConnection);
        });
    if (!started.ok()) {
        error = started == platform::Status::NotAvailable ? QString::fromStdString(started.reason())
                                                          : QStringLiteral("桌面拒绝录制键鼠操作");
        return false;
    }
    recording_ = true;
    return true;
}

QStringList InputRecording::stop(const RecordingOptions& options) {
    if (!recording_) return QStringList();
    desktop_.recording().stopInputRecording();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); // what is still on its way
    recording_ = false;
    return ScriptLinesFromEvents(events_, options);
}

bool InputRecording::inOwnWindow(const platform::InputEvent& event) const {
    using Kind = platform::InputEvent::Kind;
    if (event.kind == Kind::KeyDown || event.kind == Kind::KeyUp) return QApplication::activeWindow() != nullptr;
    QWidget* widget = QApplication::widgetAt(event.x, event.y);
    return widget && widget->isVisible();
}

void InputRecording::take(const platform::InputEvent& event) {
    if (!recording_) return;
    using Kind = platform::InputEvent::Kind;
    // A click whose press went to an own window (the stop button) is dropped as a whole, and so is its release.
    if (event.kind == Kind::ButtonDown) droppingButton_ = inOwnWindow(event);
    const bool drop = event.kind == Kind::ButtonUp     ? droppingButton_
                      : event.kind == Kind::ButtonDown ? droppingButton_
                                                       : inOwnWindow(event);
    if (!drop) events_.push_back(event);
}
