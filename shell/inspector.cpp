#include "inspector.h"

#include "platform/platform.h"
#include "shell/clipboardtext.h"
#include "shell/hotkeyids.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFollowIntervalMs = 60;
constexpr int kOffset = 24; // from the pointer, so that the panel never covers what it reads

} // namespace

PointerReading ReadPoint(platform::Platform& desktop, int x, int y) {
    PointerReading reading;
    reading.x = x;
    reading.y = y;
    platform::WindowInfo window;
    if (desktop.windows().windowAt(x, y, window) == platform::Status::Ok) {
        reading.hasWindow = true;
        reading.clientX = x - window.clientX;
        reading.clientY = y - window.clientY;
        reading.windowClass = QString::fromStdString(window.windowClass);
        reading.title = QString::fromStdString(window.title);
    }
    platform::Image pixel;
    if (desktop.screen().grabScreen(x, y, 1, 1, pixel) == platform::Status::Ok && !pixel.pixels.empty()) {
        reading.hasColour = true;
        reading.red = (pixel.pixels[0] >> 16) & 0xFF;
        reading.green = (pixel.pixels[0] >> 8) & 0xFF;
        reading.blue = pixel.pixels[0] & 0xFF;
    }
    return reading;
}

PointerReading ReadPointer(platform::Platform& desktop) {
    int x = 0, y = 0;
    const platform::Result position = desktop.pointer().pointerPosition(x, y);
    PointerReading reading = ReadPoint(desktop, x, y);
    if (position == platform::Status::NotAvailable) reading.noPosition = QString::fromStdString(position.reason());
    return reading;
}

QString MouseStatement(const PointerReading& reading) {
    return QStringLiteral("mouse(%1,%2)").arg(reading.x).arg(reading.y);
}

namespace {

// What in a window's name the language cannot carry between the quotes of a literal, which has no escapes: a
// quote would end it (and let the rest of another program's title run as script code); a line break ends the
// statement (the editor makes one of a carriage return and the Unicode separators too); the comment markers are
// acted on before the text is cut into statements, inside quotes too (a "*/" would end a block comment that the
// line stands in); and a refresh expands #insert anywhere. Semicolons and "//" inside the quotes are kept.
QString unquotable(const QString& name) {
    if (name.contains(QLatin1Char('"'))) return QStringLiteral("双引号 \"");
    for (const QChar c : name)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\v') || c == QLatin1Char('\f') ||
            c == QChar(0x85) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("换行");
    for (const char* marker : {"/*", "*/", "#[", "#]", "#:", "#：", "#insert"})
        if (name.contains(QString::fromUtf8(marker)))
            return QStringLiteral("注释或指令符号 %1").arg(QString::fromUtf8(marker));
    return QString();
}

} // namespace

QString ShowWindowStatement(const PointerReading& reading, QString* refusal) {
    if (!reading.hasWindow) return QString();
    // The class is what the search tries first; a window without one is found by its title.
    const bool byClass = !reading.windowClass.isEmpty();
    const QString name = byClass ? reading.windowClass : reading.title;
    const QString problem = unquotable(name);
    if (!problem.isEmpty()) {
        if (refusal)
            *refusal = QStringLiteral("没有复制 showwindow：窗口%1含有%2，脚本的字符串里写不下。")
                           .arg(byClass ? QStringLiteral("类名") : QStringLiteral("标题"), problem);
        return QString();
    }
    return QStringLiteral("showwindow(\"%1\")").arg(name);
}

InspectorPanel::InspectorPanel(platform::Platform& desktop, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      desktop_(desktop), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("wgt_Inspector"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("坐标与颜色"));
    setStyleSheet(QStringLiteral("#wgt_Inspector { background: #ffffe8; border: 1px solid #808080; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    auto label = [&](const QString& name) {
        auto* widget = new QLabel(this);
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    };
    position_ = label(QStringLiteral("lb_InspectorPosition"));
    client_ = label(QStringLiteral("lb_InspectorClient"));
    windowClass_ = label(QStringLiteral("lb_InspectorClass"));
    title_ = label(QStringLiteral("lb_InspectorTitle"));
    auto* colourRow = new QHBoxLayout;
    swatch_ = new QLabel(this);
    swatch_->setFixedSize(16, 16);
    colour_ = new QLabel(this);
    colour_->setObjectName(QStringLiteral("lb_InspectorColour"));
    colourRow->addWidget(swatch_);
    colourRow->addWidget(colour_, 1);
    layout->addLayout(colourRow);
    keys_ = label(QStringLiteral("lb_InspectorKeys"));
    keys_->setText(QStringLiteral("Ctrl+D 复制 mouse(x,y)\nCtrl+G 复制 showwindow(\"类名\")"));
    keys_->setStyleSheet(QStringLiteral("color:#606060;"));
    notice_ = label(QStringLiteral("lb_InspectorNotice"));
    notice_->setStyleSheet(QStringLiteral("color:#b00000;"));
    notice_->setWordWrap(true);
    notice_->hide();
    timer_->setInterval(kFollowIntervalMs);
    connect(timer_, &QTimer::timeout, this, &InspectorPanel::refresh);
}

InspectorPanel::~InspectorPanel() {
    desktop_.hotkeys().unregisterHotkey(kHotkeyInspectorMouse);
    desktop_.hotkeys().unregisterHotkey(kHotkeyInspectorWindow);
}

void InspectorPanel::showEvent(QShowEvent* event) {
    // The copy keys are held only while the panel is open, so they are not taken from other programs for long.
    desktop_.hotkeys().registerHotkey(kHotkeyInspectorMouse, 'D');
    desktop_.hotkeys().registerHotkey(kHotkeyInspectorWindow, 'G');
    refresh();
    timer_->start();
    QWidget::showEvent(event);
}

void InspectorPanel::hideEvent(QHideEvent* event) {
    timer_->stop();
    desktop_.hotkeys().unregisterHotkey(kHotkeyInspectorMouse);
    desktop_.hotkeys().unregisterHotkey(kHotkeyInspectorWindow);
    QWidget::hideEvent(event);
}

void InspectorPanel::refresh() {
    reading_ = ReadPointer(desktop_);
    if (reading_.noPosition.isEmpty())
        position_->setText(QStringLiteral("屏幕坐标: %1,%2").arg(reading_.x).arg(reading_.y));
    else
        position_->setText(QStringLiteral("屏幕坐标: %1").arg(reading_.noPosition));
    if (reading_.hasWindow) {
        client_->setText(QStringLiteral("窗口内坐标: %1,%2").arg(reading_.clientX).arg(reading_.clientY));
        windowClass_->setText(QStringLiteral("窗口类名: %1").arg(reading_.windowClass));
        title_->setText(QStringLiteral("窗口标题: %1").arg(reading_.title));
    } else {
        client_->setText(QStringLiteral("窗口内坐标: -"));
        windowClass_->setText(QStringLiteral("窗口类名: (桌面)"));
        title_->setText(QStringLiteral("窗口标题: -"));
    }
    if (reading_.hasColour) {
        colour_->setText(QStringLiteral("颜色 RGB: %1,%2,%3   绿色分量: %2")
                             .arg(reading_.red)
                             .arg(reading_.green)
                             .arg(reading_.blue));
        swatch_->setStyleSheet(QStringLiteral("background: rgb(%1,%2,%3); border: 1px solid black;")
                                   .arg(reading_.red)
                                   .arg(reading_.green)
                                   .arg(reading_.blue));
    } else {
        colour_->setText(QStringLiteral("颜色: -"));
    }
    // A refusal is about the window it was made for.
    if (!notice_->isHidden() && noticeFor_ != reading_.windowClass + QLatin1Char('\n') + reading_.title)
        notice_->hide();
    adjustSize();
    followPointer();
}

void InspectorPanel::followPointer() {
    // screenAt() gives null for a point outside every screen, hence the fallbacks.
    QScreen* screen = QGuiApplication::screenAt(QPoint(reading_.x, reading_.y));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // On a screen whose right edge is 1919, a 200 wide panel at pointer x 1850 would reach 2074,
    // so it flips to 1850 - 24 - 200 = 1626.
    int x = reading_.x + kOffset;
    int y = reading_.y + kOffset;
    // Stay on the screen: beside the pointer on the other side where there is no room.
    if (x + width() > area.right()) x = reading_.x - kOffset - width();
    if (y + height() > area.bottom()) y = reading_.y - kOffset - height();
    move(x, y);
}

void InspectorPanel::copy(bool window) {
    refresh(); // what is under the pointer when the key is pressed
    QString refusal;
    const QString statement = window ? ShowWindowStatement(reading_, &refusal) : MouseStatement(reading_);
    notice_->setText(refusal);
    notice_->setVisible(!refusal.isEmpty());
    noticeFor_ = reading_.windowClass + QLatin1Char('\n') + reading_.title;
    adjustSize();
    if (statement.isEmpty()) return;
    PutOnClipboard(desktop_, statement);
    emit copied(statement);
}
