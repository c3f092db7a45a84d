/*
 * Shows a grabbed image dimmed and turns a mouse drag over it into a rectangle. A press sets
 * anchor_ and pointer_, moves update pointer_ and repaint, and the release reports the selection;
 * cancelling reports that instead. Widget coordinates serve directly as image pixels, so the
 * window has to stay at 0,0 in the image's size. Either ending closes the window, which also
 * deletes it.
 */
#include "captureoverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMagnifiedPixels = 15; // the magnifier shows this many pixels across
constexpr int kZoom = 8;

} // namespace

QString CaptureStatement(const QRect& rectangle, const QString& path, bool withCorners) {
    if (!withCorners) return QStringLiteral("recognise(\"%1\")").arg(path);
    // The path is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("captrue(%1,%2,%3,%4,\"%5\")")
        .arg(rectangle.left())
        .arg(rectangle.top())
        .arg(rectangle.right())
        .arg(rectangle.bottom())
        .arg(path);
}

CaptureOverlay::CaptureOverlay(const QImage& screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), screen_(screen) {
    setObjectName(QStringLiteral("wgt_CaptureOverlay"));
    setWindowTitle(QStringLiteral("截图"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    // Moves must arrive with no button held, so that the magnifier follows the pointer before the
    // drag starts.
    setMouseTracking(true);
    setGeometry(0, 0, screen.width(), screen.height());
}

QRect CaptureOverlay::selection() const {
    // A drag from 10,20 to 30,25 gives 21 x 6 pixels, and a click alone 1 x 1. normalized() swaps
    // only negative sizes, so dragging one pixel to the left gives width 0, which is not a valid
    // rectangle.
    return QRect(anchor_, pointer_).normalized();
}

void CaptureOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, screen_);
    painter.fillRect(rect(), QColor(0, 0, 0, 90)); // dim what is not chosen
    const QRect chosen = selection();
    if (dragging_ && chosen.isValid()) {
        // Drawn again over the dimming, so the chosen part appears at full brightness.
        painter.drawImage(chosen.topLeft(), screen_, chosen);
        painter.setPen(QPen(QColor(255, 40, 40), 1));
        // A one pixel outline reaches one pixel past the rectangle's size; shrinking it keeps the
        // line inside the selection.
        painter.drawRect(chosen.adjusted(0, 0, -1, -1));
    }
    const QString hint = dragging_ ? QStringLiteral("%1,%2 - %3,%4  (%5×%6)")
                                         .arg(chosen.left())
                                         .arg(chosen.top())
                                         .arg(chosen.right())
                                         .arg(chosen.bottom())
                                         .arg(chosen.width())
                                         .arg(chosen.height())
                                   : QStringLiteral("拖动鼠标选取区域;松开时按住Ctrl插入captrue(坐标),Esc取消");
    painter.setPen(Qt::white);
    painter.fillRect(QRect(10, 10, fontMetrics().horizontalAdvance(hint) + 16, fontMetrics().height() + 8),
                     QColor(0, 0, 0, 180));
    painter.drawText(QPoint(18, 14 + fontMetrics().ascent()), hint);
    paintMagnifier(painter);
}

void CaptureOverlay::paintMagnifier(QPainter& painter) {
    // 7 pixels on each side of the pointer's own make 15, so that pixel is exactly in the middle;
    // the magnifier is 120 wide.
    const int half = kMagnifiedPixels / 2;
    const QRect source(pointer_.x() - half, pointer_.y() - half, kMagnifiedPixels, kMagnifiedPixels);
    const int side = kMagnifiedPixels * kZoom;
    // Below right of the pointer, or on the other side near the screen's edges.
    QPoint at = pointer_ + QPoint(20, 20);
    // With a width of 1920 and the pointer at 1800, 1820 + 120 passes the edge, so the magnifier
    // moves left to 1660.
    if (at.x() + side > width()) at.setX(pointer_.x() - 20 - side);
    // The extra 20 leaves room for the label under the magnifier, on either side of the pointer.
    if (at.y() + side + 20 > height()) at.setY(pointer_.y() - 40 - side);
    const QRect target(at, QSize(side, side));
    painter.fillRect(target, Qt::black);
    // copy() fills what lies outside the image with zeros, so the picture stays centred at the
    // screen's edges.
    painter.drawImage(target, screen_.copy(source));
    painter.setPen(QPen(QColor(255, 40, 40), 1));
    painter.drawRect(QRect(at + QPoint(half * kZoom, half * kZoom), QSize(kZoom, kZoom)));
    painter.setPen(Qt::white);
    painter.drawRect(target.adjusted(0, 0, -1, -1));
    // The pointer can leave the image during a drag, and pixel() needs a position inside it.
    const QRgb pixel = screen_.valid(pointer_) ? screen_.pixel(pointer_) : 0;
    const QString text = QStringLiteral("%1,%2  RGB %3,%4,%5")
                             .arg(pointer_.x())
                             .arg(pointer_.y())
                             .arg(qRed(pixel))
                             .arg(qGreen(pixel))
                             .arg(qBlue(pixel));
    const QRect label(at.x(), at.y() + side, qMax(side, fontMetrics().horizontalAdvance(text) + 10),
                      fontMetrics().height() + 4);
    painter.fillRect(label, QColor(0, 0, 0, 200));
    painter.drawText(label, Qt::AlignCenter, text);
}

void CaptureOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit cancelled();
        close();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Both corners start here, so a leftover position from an earlier move cannot stretch the new
    // selection.
    anchor_ = pointer_ = event->pos();
    dragging_ = true;
    update();
}

void CaptureOverlay::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->pos();
    update();
}

void CaptureOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    pointer_ = event->pos();
    const QRect chosen = selection();
    dragging_ = false;
    const bool withCorners = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Hidden before the signal, since a receiver may show another window or a dialog while this
    // one is still open.
    hide();
    emit selected(chosen, withCorners);
    close();
}

void CaptureOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
