// What the system-wide hotkeys do when pressed, and the digit hotkeys' check boxes.
#include "shell/hotkeys.h"

#include "exec/preparation.h"
#include "platform/platform.h"
#include "runtime/localcodec.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/clipboardtext.h"
#include "shell/desktophelpers.h"
#include "shell/displaytexts.h"
#include "shell/hotkeyids.h"
#include "shell/mainwindow.h"
#include "shell/settingsfile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <ui_mainwindow.h>

namespace {
// Long enough for a window manager that grants the toolkit's request to have done so.
constexpr int kActivationCheckMs = 300;
} // namespace

QString ClipboardScriptText(const QString& clipboardText) {
    if (!clipboardText.startsWith(QLatin1Char('"'))) return clipboardText;
    const int last = clipboardText.lastIndexOf(QLatin1Char('"'));
    return last == 0 ? clipboardText.mid(1) : clipboardText.mid(1, last - 1);
}

QChar DigitOfHotkeyIndex(int index) {
    return QLatin1Char(static_cast<char>('0' + (index + 1) % 10));
}

int DigitHotkeyId(int index) {
    return kHotkeyCtrlDigit1 + index;
}

// A hotkey reaches the program past its toolkit, whose activation request then carries an older time than the
// user's last key in the focused window: a window manager that prevents focus stealing may refuse it. The
// hotkey is the user's own request, so a window still not active a moment later asks again on the user's behalf.
void MainWindow::activateOnUsersBehalf() {
    QTimer::singleShot(kActivationCheckMs, this, [this] {
        if (!isVisible() || isActiveWindow()) return;
        platform::Windows& windows = desktop_.windows();
        if (windows.showWindow(static_cast<platform::WindowId>(winId())).ok()) return;
        // A desktop whose windows the toolkit does not know by its own ids (Wayland): by the window's title.
        platform::WindowId own = 0;
        if (windows.findWindow(windowTitle().toStdString(), own).ok() && own) windows.showWindow(own);
    });
}

HotkeyRelease::~HotkeyRelease() {
    for (int id = kHotkeyCtrlM; id <= kHotkeyCtrlDigit0; ++id)
        desktop_.hotkeys().unregisterHotkey(id);
}

void MainWindow::onHotkey(int id) {
    // The desktop's pointer position: on Wayland the toolkit knows it only over the program's own window.
    int pointerX = 0, pointerY = 0;
    const platform::Result pointer = desktop_.pointer().pointerPosition(pointerX, pointerY);
    switch (id) {
    case kHotkeyCtrlM: {
        if (pointer == platform::Status::NotAvailable) {
            showStatus(ErrorStatusHtml(QString::fromStdString(pointer.reason())));
            break;
        }
        // Through the editor's document, so that colouring and the edit history see the change.
        QTextCursor cursor = ui_->tEdt_ExecuteText->textCursor();
        cursor.removeSelectedText();
        cursor.insertText(QStringLiteral("%1,%2").arg(pointerX).arg(pointerY));
        ui_->tEdt_ExecuteText->setTextCursor(cursor);
        break;
    }
    case kHotkeyCtrlE:
        // Disabled while a script runs: nothing happens then. While the last run is stopping, the text runs
        // from its top once that run has ended.
        if (runPhase_ == RunPhase::Stopping)
            on_pBtn_ExecuteInstruction_clicked();
        else
            ui_->pBtn_ExecuteInstruction->click();
        break;
    case kHotkeyCtrlQ:
        StopInstructionRun();
        if (runPhase_ != RunPhase::Stopping) showStatus(KeyHintText());
        break;
    case kHotkeyCtrlT:
        StopInstructionRun();
        break;
    case kHotkeyCtrlK:
        ShowSoftWindow();
        ui_->lEdt_RunRbFile->setFocus(Qt::OtherFocusReason);
        activateOnUsersBehalf();
        break;
    case kHotkeyCtrlW:
        if (runPhase_ != RunPhase::Running) StartInstructionRun(ClipboardScriptText(ClipboardText(desktop_)));
        break;
    case kHotkeyInspectorMouse:
    case kHotkeyInspectorWindow:
        if (helpers_) helpers_->inspectorHotkey(id);
        break;
    default:
        if (id >= kHotkeyCtrlDigit1 && id <= kHotkeyCtrlDigit0) runDigitHotkeyFile(id - kHotkeyCtrlDigit1);
        break;
    }
}

void MainWindow::runDigitHotkeyFile(int index) {
    // "\" is a separator in the program's paths, also on Linux.
    QString path = digitRows_[index].path->text();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString text;
    if (!FileExists(desktop_, path)) {
        QMessageBox::about(this, QStringLiteral("注意："), QStringLiteral("文件不存在!"));
        return;
    }
    ReadScriptFile(path, text); // a folder reads as an empty text
    // During a run: that run stops, and this file runs from its top once it has ended.
    StartInstructionRun(text, {{path, 1}, false});
}

void MainWindow::switchDigitHotkey(int index) {
    const QChar digit = DigitOfHotkeyIndex(index);
    const bool on = digitRows_[index].enabled->isChecked();
    storeSetting(QStringLiteral("Ctrl_") + digit, on ? QStringLiteral("y") : QStringLiteral("n"));
    // A key that another program holds fails silently: the box stays checked, the key goes elsewhere.
    if (on)
        desktop_.hotkeys().registerHotkey(DigitHotkeyId(index), digit.toLatin1());
    else
        desktop_.hotkeys().unregisterHotkey(DigitHotkeyId(index));
}

void MainWindow::setUpDigitRows() {
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString digit = DigitOfHotkeyIndex(i);
        DigitRow& row = digitRows_[i];
        row.choose = findChild<QPushButton*>(QStringLiteral("pBtn_KeyToPerform_") + digit);
        row.path = findChild<QLineEdit*>(QStringLiteral("lEdt_KeyToPerform_") + digit);
        row.enabled = findChild<QCheckBox*>(QStringLiteral("cBox_KeyToPerform_") + digit);
        connect(row.choose, &QPushButton::clicked, this, [this, i] { chooseDigitHotkeyFile(i); });
        connect(row.enabled, &QCheckBox::clicked, this, [this, i] { switchDigitHotkey(i); });
    }
}
