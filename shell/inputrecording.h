// A recording of the user's buttons and keys on the whole desktop through the platform layer, without the
// input that goes to the program's own windows; handed back as script lines when it stops.
#pragma once

#include "platform/platform.h"
#include "shell/recordedscript.h"

#include <QObject>
#include <QStringList>
#include <vector>

class InputRecording : public QObject {
    Q_OBJECT
public:
    explicit InputRecording(platform::Platform& desktop, QObject* parent = nullptr);
    ~InputRecording() override;

    // False, with the reason in error, when the desktop refuses to record.
    bool start(QString& error);
    // Ends the recording and returns its script lines.
    QStringList stop(const RecordingOptions& options);
    bool isRecording() const { return recording_; }

private:
    void take(const platform::InputEvent& event);
    bool inOwnWindow(const platform::InputEvent& event) const;

    platform::Platform& desktop_;
    bool recording_ = false;
    std::vector<platform::InputEvent> events_;
    bool droppingButton_ = false; // the press of the button now down went to an own window
};
