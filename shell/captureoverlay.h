// The frozen screen for cutting pictures: a full-screen window showing a grabbed image, on which the user drags
// a rectangle while a magnifier shows the pixels around the pointer. Escape or the right button cancels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

// The line a cut picture is inserted as: recognise("path"), or captrue(x1,y1,x2,y2,"path") with the corners.
QString CaptureStatement(const QRect& rectangle, const QString& path, bool withCorners);

class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CaptureOverlay(const QImage& screen, QWidget* parent = nullptr);

    const QImage& screen() const { return screen_; }
    // The rectangle dragged so far, in screen pixels, both corners included.
    QRect selection() const;

signals:
    // withCorners: Ctrl or Shift was held when the button was released.
    void selected(const QRect& rectangle, bool withCorners);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintMagnifier(class QPainter& painter);

    QImage screen_;
    QPoint anchor_;
    QPoint pointer_;
    bool dragging_ = false;
};
