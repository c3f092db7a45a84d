#include "displaytexts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

QString ClippedText(const QString& text, int maxChars) {
    if (text.size() <= maxChars) return text;
    return text.left(maxChars - 1) + QChar(0x2026);
}

void SetStatusText(QLabel& label, const QString& html) {
    const QString plain = QTextDocumentFragment::fromHtml(html).toPlainText();
    const QFontMetrics metrics(label.font());
    const int room = qMax(label.width(), label.minimumWidth()) - 2 * label.margin() - 8;
    // A label that has no room yet gets the full rich text, as there is no width to elide to.
    if (room <= 0 || metrics.horizontalAdvance(plain) <= room) {
        label.setText(html);
        label.setToolTip(QString());
        return;
    }
    static const QRegularExpression firstStyle(QStringLiteral(R"re(\A\s*<span style="([^"]*)">)re"));
    const QString style = firstStyle.match(html).captured(1);
    // Without a leading span the style stays empty; the plain text is escaped because it goes back
    // into rich text.
    label.setText(QStringLiteral("<span style=\"%1\">%2</span>")
                      .arg(style, metrics.elidedText(plain, Qt::ElideMiddle, room).toHtmlEscaped()));
    label.setToolTip(plain);
}

QString ErrorStatusHtml(const QString& text) {
    return QStringLiteral("<span style=\" color:#ff0000;\">%1</span>").arg(text.toHtmlEscaped());
}
