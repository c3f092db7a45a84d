#include "editorrecovery.h"

#include "runtime/scriptfiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <utility>

namespace {

// The first line: a comment, so that the copy is a script that opens and runs like any other.
const QString kHeader = QStringLiteral("//rendavoxil-unsaved codec=%1 file=%2");

} // namespace

EditorRecovery::EditorRecovery(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, &EditorRecovery::write);
}

std::optional<RecoveryCopy> EditorRecovery::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QString content = QString::fromUtf8(file.readAll());
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const int lineEnd = content.indexOf(QLatin1Char('\n'));
    static const QRegularExpression header(QStringLiteral("\\A//rendavoxil-unsaved codec=(\\S*) file=(.*)\\z"));
    const QRegularExpressionMatch m = header.match(content.left(lineEnd < 0 ? content.size() : lineEnd));
    if (!m.hasMatch()) return std::nullopt;
    RecoveryCopy copy;
    copy.codecName = m.captured(1);
    copy.scriptFile = m.captured(2);
    copy.text = lineEnd < 0 ? QString() : content.mid(lineEnd + 1);
    return copy;
}

void EditorRecovery::keep(const RecoveryCopy& copy) {
    if (held_) return;
    waiting_ = copy;
    if (!delay_.isActive()) delay_.start(kWriteDelayMs);
}

void EditorRecovery::drop() {
    if (held_) return;
    delay_.stop();
    waiting_.reset();
    QFile::remove(path_);
}

void EditorRecovery::flush() {
    if (delay_.isActive()) write();
}

void EditorRecovery::write() {
    delay_.stop();
    if (!waiting_ || held_) return;
    const RecoveryCopy copy = *std::exchange(waiting_, std::nullopt);
    // UTF-8 whatever the local code page: every character the editor holds comes back.
    const QString content = kHeader.arg(copy.codecName, copy.scriptFile) + QLatin1Char('\n') + copy.text;
    if (!WriteScriptFile(path_, content, QTextCodec::codecForName("UTF-8")) && !warned_) {
        warned_ = true;
        qWarning("the copy of the unsaved editor text cannot be written to %s", qPrintable(path_));
    }
}
