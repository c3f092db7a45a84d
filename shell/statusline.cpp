#include "statusline.h"

#include "shell/displaytexts.h"

#include <QLabel>

QString KeyHintText() {
    struct Hint {
        const char* key;
        const char* colour;
        const char* text;
    };
    static const Hint hints[] = {
        {"Ctrl+E", "#00aa00", "执行下列指令,"},           {"Ctrl+W", "#ff5500", "执行复制的指令,"},
        {"Ctrl+Q", "#55aaff", "(rvx文件Ctr+T)中途终止,"}, {"Ctrl+M", "#ff0000", "获取鼠标当前坐标,"},
        {"Ctrl+I", "#000000", "指令行自动缩进,"},         {"Ctrl+K", "#000000", "显示主界面并定位到编辑栏。"},
    };
    QString html;
    for (const Hint& hint : hints)
        html += QStringLiteral("<span style=\" color:%1;\">%2</span>%3")
                    .arg(QLatin1String(hint.colour), QLatin1String(hint.key), QString::fromUtf8(hint.text));
    return html;
}

QString LineErrorHtml(const LineError& error) {
    QString text = error.text();
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return QStringLiteral("<span style=\"color:red;\">") + text + QStringLiteral("</span>");
}

StatusLine::StatusLine(QLabel& label) : label_(label) {
    // The key hint is wider than the window at its start size: it wraps instead of being cut off.
    label_.setWordWrap(true);
}

void StatusLine::show(const QString& html) {
    label_.setText(html);
    label_.setToolTip(QString());
}

void StatusLine::showElided(const QString& html) {
    SetStatusText(label_, html);
}

void StatusLine::showError(const QString& plainText) {
    show(ErrorStatusHtml(plainText));
}

QString StatusLine::text() const {
    return label_.text();
}
