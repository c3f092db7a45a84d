// The helpers beside the run button that write script lines for the user: the recorder of buttons and keys,
// the picture capture and the inspector of positions, windows and colours.
#pragma once

#include "shell/inputrecording.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

namespace platform {
class Platform;
}
class CaptureOverlay;
class GlyphTrainingDialog;
class InspectorPanel;
class QAction;
class QBoxLayout;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QWidget;
class SystemTray;

class DesktopHelpers : public QObject {
    Q_OBJECT
public:
    // Adds its controls to row and, when there is a tray icon, the recording entry to its menu.
    DesktopHelpers(platform::Platform& desktop, QTextEdit& editor, QBoxLayout& row, SystemTray* tray, QWidget* window);
    ~DesktopHelpers() override;

    QPushButton* recordButton() const { return recordButton_; }
    QSpinBox* pauseThreshold() const { return pauseThreshold_; }
    InputRecording& recording() { return recording_; }

    // Starts or ends the recording; at the end its lines go to the editor at the caret.
    void toggleRecording();
    // Opens or closes the inspector panel.
    void toggleInspector();
    InspectorPanel* inspector() const { return inspector_; } // null until first opened
    QPushButton* inspectorButton() const { return inspectorButton_; }
    // The inspector's copy keys (shell/hotkeyids.h).
    void inspectorHotkey(int id);

    // Freezes the screen and lets the user cut a picture (or, with glyphs, a piece of text to train the glyph
    // library with). The window hides while the screen is grabbed.
    void startCapture(bool glyphs);
    QPushButton* captureButton() const { return captureButton_; }
    CaptureOverlay* captureOverlay() const;
    GlyphTrainingDialog* glyphDialog() const;
    // Where pictures are saved by default (the script's folder); set by the window.
    void setScriptFolder(std::function<QString()> folder) { scriptFolder_ = std::move(folder); }
    // Asks for the file a picture is saved as, starting from a suggested path; empty cancels. A file dialog
    // unless replaced.
    void setPicturePathChooser(std::function<QString(const QString&)> chooser) { choosePath_ = std::move(chooser); }

    // Puts lines into the editor at the caret, each on a line of its own.
    void insertLines(const QStringList& lines);

signals:
    // A rich-text message for the status line.
    void status(const QString& html);

private:
    void showRecordingState();
    void grabAndFreeze(bool glyphs);
    void pictureSelected(const QImage& screen, const QRect& rectangle, bool withCorners);
    void glyphsSelected(const QImage& screen, const QRect& rectangle);
    void showWindowAgain();

    platform::Platform& desktop_;
    QTextEdit& editor_;
    QWidget* window_;
    InputRecording recording_;
    QPushButton* recordButton_ = nullptr;
    QSpinBox* pauseThreshold_ = nullptr;
    QAction* trayRecord_ = nullptr;
    QPushButton* inspectorButton_ = nullptr;
    InspectorPanel* inspector_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QPointer<CaptureOverlay> overlay_;
    QPointer<GlyphTrainingDialog> glyphDialog_;
    bool windowWasVisible_ = false;
    std::function<QString()> scriptFolder_;
    std::function<QString(const QString&)> choosePath_;
};
