// What lies under the pointer, for writing scripts: screen and client-area position, the window's class and
// title as showwindow takes them, and the pixel's colour with the green component that picture search compares.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {
class Platform;
}
class QLabel;
class QTimer;

struct PointerReading {
    int x = 0;
    int y = 0;
    QString noPosition; // why the desktop cannot tell where the pointer is; empty when it can
    bool hasWindow = false;
    int clientX = 0; // relative to the client area's top-left corner
    int clientY = 0;
    QString windowClass;
    QString title;
    bool hasColour = false;
    int red = 0;
    int green = 0;
    int blue = 0;
};

PointerReading ReadPointer(platform::Platform& desktop);
PointerReading ReadPoint(platform::Platform& desktop, int x, int y);

// The statements the inspector copies.
QString MouseStatement(const PointerReading& reading);
// Empty without a window, and when the script language cannot carry the window's name in quotes: then, with
// refusal given, it says why.
QString ShowWindowStatement(const PointerReading& reading, QString* refusal = nullptr);

// A small always-on-top panel that follows the pointer and shows its reading; Ctrl+D and Ctrl+G copy the
// statements while it is open (the window routes those hotkeys to copy()).
class InspectorPanel : public QWidget {
    Q_OBJECT
public:
    explicit InspectorPanel(platform::Platform& desktop, QWidget* parent = nullptr);
    ~InspectorPanel() override;

    // Reads the pointer now, shows the reading and moves beside the pointer.
    void refresh();
    const PointerReading& reading() const { return reading_; }
    // Puts the mouse statement (or, with window, the showwindow statement) on the clipboard.
    void copy(bool window);

signals:
    void copied(const QString& statement);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followPointer();

    platform::Platform& desktop_;
    PointerReading reading_;
    QTimer* timer_;
    QLabel* position_;
    QLabel* client_;
    QLabel* windowClass_;
    QLabel* title_;
    QLabel* colour_;
    QLabel* swatch_;
    QLabel* keys_;
    QLabel* notice_;    // why the last copy was refused
    QString noticeFor_; // the window it was refused for
};
