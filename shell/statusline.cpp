#include "statusline.h"

#include "shell/displaytexts.h"
#include "shell/hotkeychoice.h"
#include "shell/hotkeyids.h"

#include <QLabel>

QString KeyHintText(const QMap<int, QKeySequence>& keys) {
    struct Hint {
        int id; // 0: the editor's own key, not a hotkey
        const char* key;
        const char* colour;
        const char* text;
    };
    static const Hint hints[] = {
        {kHotkeyCtrlE, "Ctrl+E", "#00aa00", "执行下列指令,"},
        {kHotkeyCtrlW, "Ctrl+W", "#ff5500", "执行复制的指令,"},
        {kHotkeyCtrlQ, "Ctrl+Q", "#55aaff", "(rvx文件%1)中途终止,"},
        {kHotkeyCtrlM, "Ctrl+M", "#ff0000", "获取鼠标当前坐标,"},
        {0, "Ctrl+I", "#000000", "指令行自动缩进,"},
        {kHotkeyCtrlK, "Ctrl+K", "#000000", "显示主界面并定位到编辑栏。"},
    };
    const auto keyText = [&keys](int id, const char* fallback) {
        if (!keys.contains(id)) return QString::fromLatin1(fallback);
        return keys.value(id).isEmpty() ? QStringLiteral("(无快捷键)") : HotkeyText(keys.value(id));
    };
    // The file run's stop as the hint has always written its default.
    const QKeySequence fileRunStop = keys.value(kHotkeyCtrlT, QKeySequence(QStringLiteral("Ctrl+T")));
    const QString stopText =
        fileRunStop == QKeySequence(QStringLiteral("Ctrl+T")) ? QStringLiteral("Ctr+T") : HotkeyText(fileRunStop);
    QString html;
    for (const Hint& hint : hints) {
        QString text = QString::fromUtf8(hint.text);
        if (text.contains(QLatin1String("%1"))) text = text.arg(stopText.toHtmlEscaped());
        html += QStringLiteral("<span style=\" color:%1;\">%2</span>%3")
                    .arg(QLatin1String(hint.colour), keyText(hint.id, hint.key).toHtmlEscaped(), text);
    }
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
