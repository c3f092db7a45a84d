#include "hotkeysettings.h"

#include "shell/hotkeybindings.h"
#include "shell/hotkeychoice.h"
#include "shell/hotkeyids.h"
#include "shell/hotkeys.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace {

// A key sequence editor that says when a key has been pressed (the toolkit's says so only after a pause).
class ChordEdit : public QKeySequenceEdit {
public:
    using QKeySequenceEdit::QKeySequenceEdit;
    std::function<void()> pressed;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QKeySequenceEdit::keyPressEvent(event);
        if (pressed && !keySequence().isEmpty()) pressed();
    }
};

bool isFileHotkey(int id) {
    return id >= kHotkeyCtrlDigit1 && id <= kHotkeyCtrlDigit0;
}

// "Ctrl+" and the key in red, as the file rows have always shown Ctrl+1 ... Ctrl+0; "无" in grey when off.
QString fileLabelHtml(const QKeySequence& keys) {
    const QString text = HotkeyText(keys);
    if (keys.isEmpty())
        return QStringLiteral("<html><head/><body><p><span style=\" font-size:10pt; color:#808080;\">%1</span> "
                              "执行该文件指令</p></body></html>")
            .arg(text);
    const int split = text.lastIndexOf(QLatin1Char('+'), text.size() - 2) + 1; // "Ctrl++" ends in the key "+"
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:10pt;\">%1</span><span style=\" "
                          "font-size:10pt; color:#ff0000;\">%2</span> 执行该文件指令</p></body></html>")
        .arg(text.left(split).toHtmlEscaped(), text.mid(split).toHtmlEscaped());
}

} // namespace

HotkeySettings::HotkeySettings(HotkeyBindings& bindings, QWidget& settingsPage) : bindings_(bindings) {
    auto* group = new QGroupBox(QStringLiteral("全局快捷键（点一下输入框，再按下新的组合键；“关闭”不用这个快捷键）"),
                                &settingsPage);
    group->setObjectName(QStringLiteral("gBox_Hotkeys"));
    // Compact: the settings page has to fit the window's start size with the ten file rows below.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    constexpr int kPerLine = 3;
    int placed = 0;
    for (const HotkeyAction& action : HotkeyActions()) {
        if (isFileHotkey(action.id)) {
            // In the file's row, before its label.
            const int index = action.id - kHotkeyCtrlDigit1;
            const QString digit = DigitOfHotkeyIndex(index);
            auto* layout = settingsPage.findChild<QHBoxLayout*>(QStringLiteral("hLayout_Key_") + digit);
            auto* label = settingsPage.findChild<QLabel*>(QStringLiteral("label_%1").arg(13 + index));
            if (!layout || !label) continue;
            Row row = makeRow(action.id, settingsPage);
            row.fileLabel = label;
            label->setMinimumWidth(210); // the rows stay aligned whatever their keys
            const int at = layout->indexOf(label);
            layout->insertWidget(at, row.problem);
            layout->insertWidget(at, row.off);
            layout->insertWidget(at, row.editor);
            rows_.push_back(row);
            continue;
        }
        // The problems of the window's hotkeys share one line under them.
        Row row = makeRow(action.id, *group);
        delete row.problem;
        row.problem = nullptr;
        const int line = placed / kPerLine, column = (placed % kPerLine) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(action.name), group), line, column);
        grid->addWidget(row.editor, line, column + 1);
        grid->addWidget(row.off, line, column + 2);
        ++placed;
        rows_.push_back(row);
    }
    windowProblems_ = new QLabel(group);
    windowProblems_->setObjectName(QStringLiteral("lb_HotkeyProblems"));
    windowProblems_->setStyleSheet(QStringLiteral("color:#ff0000;"));
    grid->addWidget(windowProblems_, (placed + kPerLine - 1) / kPerLine, 0, 1, kPerLine * 3);
    // Between the options and the file rows, in the layout that holds them.
    QWidget* fileRows = settingsPage.findChild<QWidget*>(QStringLiteral("groupBox_14"));
    if (auto* page = fileRows ? qobject_cast<QBoxLayout*>(fileRows->parentWidget()->layout()) : nullptr)
        page->insertWidget(page->indexOf(fileRows), group);
    connect(&bindings_, &HotkeyBindings::changed, this, &HotkeySettings::show);
    show();
}

HotkeySettings::Row HotkeySettings::makeRow(int id, QWidget& parent) {
    Row row;
    row.id = id;
    const HotkeyAction* action = HotkeyActionOf(id);
    const QString key = QString::fromLatin1(action->settingKey);
    auto* editor = new ChordEdit(&parent);
    editor->pressed = [this, id] {
        if (Row* r = rowOf(id)) take(*r);
    };
    row.editor = editor;
    row.editor->setObjectName(QStringLiteral("kEdt_") + key);
    row.editor->setMaximumWidth(150);
    row.off = new QPushButton(QStringLiteral("关闭"), &parent);
    row.off->setObjectName(QStringLiteral("pBtn_Off_") + key);
    row.off->setMaximumWidth(50);
    row.problem = new QLabel(&parent);
    row.problem->setObjectName(QStringLiteral("lb_Problem_") + key);
    row.problem->setStyleSheet(QStringLiteral("color:#ff0000;"));
    connect(row.off, &QPushButton::clicked, this, [this, id] {
        bindings_.change(id, QKeySequence());
        if (Row* r = rowOf(id)) r->editor->clearFocus();
    });
    return row;
}

// The first key pressed is the new key: the editor would otherwise wait for up to four.
void HotkeySettings::take(Row& row) {
    if (row.settingKey) return;
    const QKeySequence typed = row.editor->keySequence();
    if (typed.isEmpty()) return;
    const QKeySequence first(typed[0]);
    int virtualKey = 0;
    unsigned int modifiers = 0;
    QString why;
    if (!DesktopHotkeyOf(first, virtualKey, modifiers, &why)) {
        show(); // the key in force again
        (row.problem ? row.problem : windowProblems_)->setText(HotkeyText(first) + QStringLiteral("：") + why);
    } else {
        bindings_.change(row.id, first);
    }
    // Shown again even when it is the same key, so that the ", ..." the editor adds while it waits for more
    // keys goes.
    row.settingKey = true;
    row.editor->setKeySequence(bindings_.key(row.id));
    row.settingKey = false;
    row.editor->clearFocus();
}

void HotkeySettings::show() {
    QStringList windowProblems;
    for (Row& row : rows_) {
        const QKeySequence keys = bindings_.key(row.id);
        if (row.editor->keySequence() != keys) {
            row.settingKey = true;
            row.editor->setKeySequence(keys);
            row.settingKey = false;
        }
        const QString problem = bindings_.problem(row.id);
        if (row.problem)
            row.problem->setText(problem);
        else if (!problem.isEmpty())
            windowProblems.append(QStringLiteral("%1(%2)：%3")
                                      .arg(HotkeyText(keys), QString::fromUtf8(HotkeyActionOf(row.id)->name), problem));
        row.off->setEnabled(!keys.isEmpty());
        if (row.fileLabel) row.fileLabel->setText(fileLabelHtml(keys));
    }
    windowProblems_->setText(windowProblems.join(QStringLiteral("；")));
}

HotkeySettings::Row* HotkeySettings::rowOf(int id) {
    for (Row& row : rows_)
        if (row.id == id) return &row;
    return nullptr;
}

const HotkeySettings::Row* HotkeySettings::rowOf(int id) const {
    for (const Row& row : rows_)
        if (row.id == id) return &row;
    return nullptr;
}

QKeySequenceEdit* HotkeySettings::editor(int id) const {
    const Row* row = rowOf(id);
    return row ? row->editor : nullptr;
}

QPushButton* HotkeySettings::offButton(int id) const {
    const Row* row = rowOf(id);
    return row ? row->off : nullptr;
}

QLabel* HotkeySettings::problemLabel(int id) const {
    const Row* row = rowOf(id);
    return !row ? nullptr : row->problem ? row->problem : windowProblems_;
}
