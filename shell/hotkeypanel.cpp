#include "hotkeypanel.h"

#include "platform/platform.h"
#include "runtime/scriptfiles.h"
#include "runtime/startupvalues.h"
#include "shell/displaytexts.h"
#include "shell/hotkeyids.h"
#include "shell/scriptlibrary.h"
#include "shell/settingsfile.h"
#include "shell/settingwriter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

HotkeyPanel::HotkeyPanel(platform::Platform& desktop, QWidget& settingsPage, SettingWriter& settings, QWidget* window)
    : desktop_(desktop), settings_(settings), window_(window), bindings_(desktop, &settings) {
    desktop_.hotkeys().setHotkeyHandler([this](int id) { onHotkey(id); });
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString digit = DigitOfHotkeyIndex(i);
        DigitRow& row = digitRows_[i];
        row.choose = settingsPage.findChild<QPushButton*>(QStringLiteral("pBtn_KeyToPerform_") + digit);
        row.path = settingsPage.findChild<QLineEdit*>(QStringLiteral("lEdt_KeyToPerform_") + digit);
        row.enabled = settingsPage.findChild<QCheckBox*>(QStringLiteral("cBox_KeyToPerform_") + digit);
        connect(row.choose, &QPushButton::clicked, this, [this, i] { chooseDigitHotkeyFile(i); });
        connect(row.enabled, &QCheckBox::clicked, this, [this, i] { switchDigitHotkey(i); });
    }
}

HotkeyPanel::~HotkeyPanel() {
    if (fileRunStop_) desktop_.hotkeys().unregisterHotkey(kHotkeyCtrlT);
    desktop_.hotkeys().setHotkeyHandler(nullptr);
}

platform::Result HotkeyPanel::registerWindowHotkeys() {
    platform::Result answer = platform::Result::success();
    for (int id : {kHotkeyCtrlM, kHotkeyCtrlQ, kHotkeyCtrlE, kHotkeyCtrlW, kHotkeyCtrlK}) {
        const platform::Result result = bindings_.bind(id);
        if (result == platform::Status::NotAvailable && answer.ok()) answer = result;
    }
    return answer;
}

void HotkeyPanel::registerFileRunStop() {
    fileRunStop_ = true;
    bindings_.bind(kHotkeyCtrlT);
}

void HotkeyPanel::restoreDigitHotkeys(const QString& settingsText) {
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString digit = DigitOfHotkeyIndex(i);
        if (readSetting(settingsText, QStringLiteral("Ctrl_") + digit).startsWith(QLatin1Char('y'))) {
            digitRows_[i].enabled->setChecked(true);
            bindings_.bind(DigitHotkeyId(i));
        }
    }
    for (int i = 0; i < static_cast<int>(digitRows_.size()); ++i) {
        const QString path = readSetting(settingsText, QStringLiteral("CtrlPath_") + DigitOfHotkeyIndex(i));
        if (!path.isEmpty()) digitRows_[i].path->setText(ClippedText(path, kMaxShownPathChars));
    }
}

void HotkeyPanel::onHotkey(int id) {
    switch (id) {
    case kHotkeyCtrlM: {
        // The desktop's pointer position: on Wayland the toolkit knows it only over the program's own window.
        int x = 0, y = 0;
        const platform::Result pointer = desktop_.pointer().pointerPosition(x, y);
        if (pointer == platform::Status::NotAvailable)
            emit status(ErrorStatusHtml(QString::fromStdString(pointer.reason())));
        else
            emit pointerPosition(QStringLiteral("%1,%2").arg(x).arg(y));
        break;
    }
    case kHotkeyCtrlE:
        emit runEditorScript();
        break;
    case kHotkeyCtrlQ:
        emit stopRun();
        break;
    case kHotkeyCtrlT:
        emit stopFileRun();
        break;
    case kHotkeyCtrlK:
        emit showWindow();
        break;
    case kHotkeyCtrlW:
        emit runClipboard();
        break;
    case kHotkeyInspectorMouse:
    case kHotkeyInspectorWindow:
        emit inspectorKey(id);
        break;
    default:
        if (id >= kHotkeyCtrlDigit1 && id <= kHotkeyCtrlDigit0) runDigitHotkeyFile(id - kHotkeyCtrlDigit1);
        break;
    }
}

void HotkeyPanel::runDigitHotkeyFile(int index) {
    // "\" is a separator in the program's paths, also on Linux.
    QString path = digitRows_[index].path->text();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString text;
    if (!FileExists(desktop_, path)) {
        QMessageBox::about(window_, QStringLiteral("注意："), QStringLiteral("文件不存在!"));
        return;
    }
    ReadScriptFile(path, text); // a folder reads as an empty text
    emit runScriptFile(path, text);
}

void HotkeyPanel::switchDigitHotkey(int index) {
    const QChar digit = DigitOfHotkeyIndex(index);
    const bool on = digitRows_[index].enabled->isChecked();
    settings_.store(QStringLiteral("Ctrl_") + digit, on ? QStringLiteral("y") : QStringLiteral("n"));
    // A key that another program holds stays checked, and the row says that the key goes elsewhere.
    if (on)
        bindings_.bind(DigitHotkeyId(index));
    else
        bindings_.unbind(DigitHotkeyId(index));
}

void HotkeyPanel::chooseDigitHotkeyFile(int index) {
    const QString path = ChooseScriptFile();
    if (path.isEmpty()) return;
    digitRows_[index].path->setText(path);
    settings_.store(QStringLiteral("CtrlPath_") + DigitOfHotkeyIndex(index), path);
}
