/*
 * Joins the controls of a paused or running script with a view of its variables. Buttons and keys
 * act on the run thread's debug object, and the thread's signals come back to onPaused() and
 * onErrorVariables(). running_ and paused_ hold the state in between, and showControls() sets the
 * buttons from them after each change. The editor's text is remembered when a run begins, because
 * line numbers of the run fit the editor only while that text is unchanged.
 */
#include "debuggerpanel.h"

#include "shell/editorcontroller.h"
#include "shell/runcontroller.h"
#include "shell/scripteditor.h"
#include "shell/statusline.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

namespace {

// What a row shows of a value: one line, and not more than a row can show.
constexpr int kShownChars = 300;
// The tooltip's lines: a long text without line breaks would make a tooltip wider than the screen.
constexpr int kTooltipLineChars = 100;

// Line breaks are replaced one for one, so a value of 301 characters gives 300 and an ellipsis,
// and one of 300 gives no ellipsis.
QString rowText(const QString& value) {
    QString text = value.left(kShownChars);
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    if (value.size() > kShownChars) text += QChar(0x2026);
    return text;
}

// Each line is split into pieces of kTooltipLineChars: 250 characters give 100, 100 and 50. The
// test at == 0 lets an empty line through once, so blank lines of the value are kept. A cut value
// already has its shortened length, which is the number the last line names.
QString tooltipText(const VariableValue& v) {
    QStringList lines;
    for (const QString& line : v.value.split(QLatin1Char('\n')))
        for (int at = 0; at == 0 || at < line.size(); at += kTooltipLineChars)
            lines << line.mid(at, kTooltipLineChars);
    if (v.cut) lines << QStringLiteral("……(只显示了前 %1 个字符)").arg(v.value.size());
    return lines.join(QLatin1Char('\n'));
}

struct StoreName {
    VariableValue::Store store;
    const char* label;
};
// The order here is the order of the top rows in the tree; showVariables() pairs the two by index.
const StoreName kStores[] = {
    {VariableValue::String, "string 文字"}, {VariableValue::Integer, "int 整数"},
    {VariableValue::Double, "double 小数"}, {VariableValue::List, "strlist 列表"},
    {VariableValue::Variant, "var 变体"},
};

} // namespace

// statementIndex counts from 0 and is shown from 1. A line of 0 means the editor has no line to
// point at, and the text then leaves it out.
QString DebuggerPanel::PausedText(int statementIndex, int line) {
    const QString where = line > 0 ? QStringLiteral("第%1条指令 (编辑栏第%2行)").arg(statementIndex + 1).arg(line)
                                   : QStringLiteral("第%1条指令").arg(statementIndex + 1);
    return QStringLiteral("<span style=\" color:#b07000;\">已暂停在%1之前：F5继续，F10单步，Ctrl+Q停止</span>")
        .arg(where);
}

DebuggerPanel::DebuggerPanel(RunController& runs, EditorController& editor, StatusLine& status, QWidget& window)
    : runs_(runs), editor_(editor), status_(status) {
    widget_ = new QWidget(&window);
    widget_->setObjectName(QStringLiteral("wgt_Debugger"));
    auto* column = new QVBoxLayout(widget_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    const auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, widget_);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        // Disabled until a run begins, when showControls() takes over.
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    pause_ = button("pBtn_Pause", QStringLiteral("暂停(F6)"), QStringLiteral("在下一条指令之前暂停执行"));
    continue_ = button("pBtn_Continue", QStringLiteral("继续(F5)"), QStringLiteral("继续执行到下一个断点"));
    step_ = button("pBtn_Step", QStringLiteral("单步(F10)"), QStringLiteral("执行一条指令后再暂停"));
    column->addLayout(buttons);
    variables_ = new QTreeWidget(widget_);
    variables_->setObjectName(QStringLiteral("tw_Variables"));
    variables_->setColumnCount(2);
    variables_->setHeaderLabels({QStringLiteral("变量"), QStringLiteral("值")});
    variables_->setRootIsDecorated(true);
    variables_->setUniformRowHeights(true);
    variables_->setTextElideMode(Qt::ElideRight);
    variables_->header()->setStretchLastSection(true);
    variables_->setToolTip(QStringLiteral("暂停时和出错后显示脚本的变量"));
    column->addWidget(variables_, 1);
    // An empty view still makes the store rows, so the tree has its headings before the first run.
    showVariables({});

    connect(pause_, &QPushButton::clicked, this, &DebuggerPanel::pauseRun);
    connect(continue_, &QPushButton::clicked, this, &DebuggerPanel::continueRun);
    connect(step_, &QPushButton::clicked, this, &DebuggerPanel::stepRun);
    const struct {
        Qt::Key key;
        void (DebuggerPanel::*act)();
    } keys[] = {{Qt::Key_F5, &DebuggerPanel::continueRun},
                {Qt::Key_F6, &DebuggerPanel::pauseRun},
                {Qt::Key_F10, &DebuggerPanel::stepRun}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(QKeySequence(k.key), &window);
        connect(shortcut, &QShortcut::activated, this, k.act);
    }
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F9), &window);
    // Works on the caret's line whether or not a script is running.
    connect(toggle, &QShortcut::activated, this, [this] { editor_.toggleBreakpoint(editor_.caretLine()); });

    connect(&runs_, &RunController::runBeginning, this, &DebuggerPanel::runBeginning);
    connect(&runs_, &RunController::runEnded, this, &DebuggerPanel::runEnded);
    connect(&runs_.thread(), &QInstructionThread::Signal_Paused, this, &DebuggerPanel::onPaused);
    connect(&runs_.thread(), &QInstructionThread::Signal_ErrorVariables, this, &DebuggerPanel::onErrorVariables);
    connect(&editor_, &EditorController::breakpointsChanged, this, &DebuggerPanel::breakpointsChanged);
}

// Takes the snapshot that later checks compare with, and arms the debug object for this run. A run
// that does not come from the editor gets no breakpoints, as the editor's lines would not be its
// own.
void DebuggerPanel::runBeginning(const RunSource& source) {
    source_ = source;
    editorTextAtStart_ = source.editor ? editor_.editor().toPlainText() : QString();
    runs_.thread().debug().arm(true, source.start.file, source.editor ? editor_.breakpoints() : QSet<int>());
    running_ = true;
    paused_ = false;
    showVariables({});
    showControls();
}

void DebuggerPanel::breakpointsChanged() {
    // A run of the editor's text takes new breakpoints while the text is the one it runs: after an edit, the
    // lines of the two are not the same any more.
    if (!running_ || !source_.editor || editor_.editor().toPlainText() != editorTextAtStart_) return;
    runs_.thread().debug().setBreakpoints(editor_.breakpoints());
}

// A pause from an earlier run, or one that arrives when the run is no longer in its Running phase,
// is dropped; otherwise the buttons would offer to continue a run that is not waiting.
void DebuggerPanel::onPaused(const RunPause& pause, int runId) {
    if (runId != runs_.currentRunId() || runs_.runPhase() != RunController::RunPhase::Running) return;
    paused_ = true;
    runs_.flushOutput(); // what the run printed before it paused
    showVariables(pause.variables);
    // The editor's line is marked only when the pause lies in the run's own source, has a known
    // line and the text is unedited. A pause in another file would otherwise highlight an
    // unrelated line here.
    const bool ours = source_.editor && pause.source.file == source_.start.file && pause.source.line > 0 &&
                      editor_.editor().toPlainText() == editorTextAtStart_;
    if (ours) editor_.markPausedLine(pause.source.line);
    status_.show(PausedText(pause.statementIndex, ours ? pause.source.line : 0));
    showControls();
    emit windowWanted();
}

// Only the run id is checked, not the phase, so the variables are still shown when the run has
// already left its Running phase.
void DebuggerPanel::onErrorVariables(const VariablesView& variables, int runId) {
    if (runId == runs_.currentRunId()) showVariables(variables);
}

// The variables stay in the tree, so those of an error can be read until the next run begins.
void DebuggerPanel::runEnded() {
    running_ = false;
    paused_ = false;
    editor_.clearPausedLine();
    showControls();
}

// Only asks for a pause: paused_ changes when the thread reports it in onPaused(), and until then
// the pause button stays enabled.
void DebuggerPanel::pauseRun() {
    if (!running_ || paused_) return;
    runs_.thread().debug().requestPause();
}

void DebuggerPanel::continueRun() {
    resume(false);
}

void DebuggerPanel::stepRun() {
    resume(true);
}

// paused_ is cleared at once, so pressing F5 or F10 again before the next pause does nothing. The
// mark and the message go before the thread is released, as they describe a place the run is about
// to leave.
void DebuggerPanel::resume(bool step) {
    if (!paused_) return;
    paused_ = false;
    editor_.clearPausedLine();
    status_.showKeyHint();
    runs_.thread().debug().resume(step);
    showControls();
}

void DebuggerPanel::showControls() {
    pause_->setEnabled(running_ && !paused_);
    continue_->setEnabled(running_ && paused_);
    step_->setEnabled(running_ && paused_);
}

// Rebuilds the whole tree with painting switched off, so that no half-filled state is drawn;
// painting must be switched on again at the end.
void DebuggerPanel::showVariables(const VariablesView& variables) {
    variables_->setUpdatesEnabled(false);
    variables_->clear();
    std::vector<QTreeWidgetItem*> tops;
    for (const StoreName& store : kStores)
        tops.push_back(new QTreeWidgetItem(variables_, {QString::fromUtf8(store.label)}));
    // The stores' own names are always whole, however narrow the view is when they are shown.
    variables_->resizeColumnToContents(0);
    // Measured while the tree holds only the store rows, which gives the least width the column
    // may have.
    const int storeNames = variables_->columnWidth(0);
    for (std::size_t i = 0; i < tops.size(); ++i) {
        int count = 0;
        for (const VariableValue& v : variables) {
            if (v.store != kStores[i].store) continue;
            auto* row = new QTreeWidgetItem(tops[i], {v.name, rowText(v.value)});
            const QString whole = tooltipText(v);
            row->setToolTip(0, whole);
            row->setToolTip(1, whole);
            ++count;
        }
        // A store without variables keeps its row but shows no count.
        tops[i]->setText(1, count ? QStringLiteral("%1 个").arg(count) : QString());
        tops[i]->setExpanded(true);
    }
    // The variables' names as wide as they need, but never more than half the view.
    variables_->resizeColumnToContents(0);
    // If the names need 300 and the view is 400 wide, the column gets 200. In a view of 150 half
    // would be 75, and store names that need 90 win.
    variables_->setColumnWidth(0,
                               qMax(storeNames, qMin(variables_->columnWidth(0), variables_->viewport()->width() / 2)));
    variables_->setUpdatesEnabled(true);
}
