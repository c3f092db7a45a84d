#include "hotkeychoice.h"

#include "platform/services/hotkeys.h"
#include "runtime/settingsreading.h"
#include "shell/hotkeyids.h"

namespace {

struct KeyRow {
    int qtKey;
    int virtualKey;
    bool types; // a key that types a character: a hotkey on it needs Ctrl, Alt or the Windows key
};

// Keys beside letters, digits and function keys; shifted punctuation is its key on a US keyboard.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Space, 0x20, true},       {Qt::Key_Tab, 0x09, false},         {Qt::Key_Return, 0x0D, false},
    {Qt::Key_Enter, 0x0D, false},      {Qt::Key_Escape, 0x1B, false},      {Qt::Key_Backspace, 0x08, false},
    {Qt::Key_Insert, 0x2D, false},     {Qt::Key_Delete, 0x2E, false},      {Qt::Key_Home, 0x24, false},
    {Qt::Key_End, 0x23, false},        {Qt::Key_PageUp, 0x21, false},      {Qt::Key_PageDown, 0x22, false},
    {Qt::Key_Left, 0x25, false},       {Qt::Key_Up, 0x26, false},          {Qt::Key_Right, 0x27, false},
    {Qt::Key_Down, 0x28, false},       {Qt::Key_Pause, 0x13, false},       {Qt::Key_Print, 0x2C, false},
    {Qt::Key_ScrollLock, 0x91, false}, {Qt::Key_Minus, 0xBD, true},        {Qt::Key_Underscore, 0xBD, true},
    {Qt::Key_Equal, 0xBB, true},       {Qt::Key_Plus, 0xBB, true},         {Qt::Key_BracketLeft, 0xDB, true},
    {Qt::Key_BraceLeft, 0xDB, true},   {Qt::Key_BracketRight, 0xDD, true}, {Qt::Key_BraceRight, 0xDD, true},
    {Qt::Key_Backslash, 0xDC, true},   {Qt::Key_Bar, 0xDC, true},          {Qt::Key_Semicolon, 0xBA, true},
    {Qt::Key_Colon, 0xBA, true},       {Qt::Key_Apostrophe, 0xDE, true},   {Qt::Key_QuoteDbl, 0xDE, true},
    {Qt::Key_QuoteLeft, 0xC0, true},   {Qt::Key_AsciiTilde, 0xC0, true},   {Qt::Key_Comma, 0xBC, true},
    {Qt::Key_Less, 0xBC, true},        {Qt::Key_Period, 0xBE, true},       {Qt::Key_Greater, 0xBE, true},
    {Qt::Key_Slash, 0xBF, true},       {Qt::Key_Question, 0xBF, true},     {Qt::Key_Exclam, '1', true},
    {Qt::Key_At, '2', true},           {Qt::Key_NumberSign, '3', true},    {Qt::Key_Dollar, '4', true},
    {Qt::Key_Percent, '5', true},      {Qt::Key_AsciiCircum, '6', true},   {Qt::Key_Ampersand, '7', true},
    {Qt::Key_Asterisk, '8', true},     {Qt::Key_ParenLeft, '9', true},     {Qt::Key_ParenRight, '0', true},
};

bool isShiftedPunctuation(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Underscore:
    case Qt::Key_Plus:
    case Qt::Key_BraceLeft:
    case Qt::Key_BraceRight:
    case Qt::Key_Bar:
    case Qt::Key_Colon:
    case Qt::Key_QuoteDbl:
    case Qt::Key_AsciiTilde:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_Question:
    case Qt::Key_Exclam:
    case Qt::Key_At:
    case Qt::Key_NumberSign:
    case Qt::Key_Dollar:
    case Qt::Key_Percent:
    case Qt::Key_AsciiCircum:
    case Qt::Key_Ampersand:
    case Qt::Key_Asterisk:
    case Qt::Key_ParenLeft:
    case Qt::Key_ParenRight:
        return true;
    default:
        return false;
    }
}

} // namespace

const std::vector<HotkeyAction>& HotkeyActions() {
    static const std::vector<HotkeyAction> actions = {
        {kHotkeyCtrlE, "HotkeyRun", "Ctrl+E", "执行编辑栏中的指令"},
        {kHotkeyCtrlW, "HotkeyRunClipboard", "Ctrl+W", "执行复制的指令"},
        {kHotkeyCtrlQ, "HotkeyStop", "Ctrl+Q", "中途终止"},
        {kHotkeyCtrlM, "HotkeyPointer", "Ctrl+M", "获取鼠标当前坐标"},
        {kHotkeyCtrlK, "HotkeyShowWindow", "Ctrl+K", "显示主界面"},
        {kHotkeyCtrlDigit1 + 0, "HotkeyFile_1", "Ctrl+1", "执行第1个文件"},
        {kHotkeyCtrlDigit1 + 1, "HotkeyFile_2", "Ctrl+2", "执行第2个文件"},
        {kHotkeyCtrlDigit1 + 2, "HotkeyFile_3", "Ctrl+3", "执行第3个文件"},
        {kHotkeyCtrlDigit1 + 3, "HotkeyFile_4", "Ctrl+4", "执行第4个文件"},
        {kHotkeyCtrlDigit1 + 4, "HotkeyFile_5", "Ctrl+5", "执行第5个文件"},
        {kHotkeyCtrlDigit1 + 5, "HotkeyFile_6", "Ctrl+6", "执行第6个文件"},
        {kHotkeyCtrlDigit1 + 6, "HotkeyFile_7", "Ctrl+7", "执行第7个文件"},
        {kHotkeyCtrlDigit1 + 7, "HotkeyFile_8", "Ctrl+8", "执行第8个文件"},
        {kHotkeyCtrlDigit1 + 8, "HotkeyFile_9", "Ctrl+9", "执行第9个文件"},
        {kHotkeyCtrlDigit1 + 9, "HotkeyFile_10", "Ctrl+0", "执行第10个文件"},
        {kHotkeyCtrlT, "HotkeyFileRunStop", "Ctrl+T", "终止双击运行的rvx文件"},
    };
    return actions;
}

const HotkeyAction* HotkeyActionOf(int id) {
    for (const HotkeyAction& action : HotkeyActions())
        if (action.id == id) return &action;
    return nullptr;
}

QKeySequence HotkeyInForce(const QString& settingsText, const HotkeyAction& action) {
    const QString key = QString::fromLatin1(action.settingKey);
    if (!hasSetting(settingsText, key)) return QKeySequence(QString::fromLatin1(action.defaultKey));
    return QKeySequence(readSetting(settingsText, key), QKeySequence::PortableText);
}

bool DesktopHotkeyOf(const QKeySequence& keys, int& virtualKey, unsigned int& modifiers, QString* why) {
    const auto fail = [why](const char* reason) {
        if (why) *why = QString::fromUtf8(reason);
        return false;
    };
    virtualKey = 0;
    modifiers = 0;
    if (keys.count() != 1) return fail(keys.isEmpty() ? "没有按键" : "只能用一个组合键");
    const int chord = keys[0];
    const int key = chord & ~int(Qt::KeyboardModifierMask);
    bool types = false;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        virtualKey = 'A' + (key - Qt::Key_A);
        types = true;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        virtualKey = '0' + (key - Qt::Key_0);
        types = true;
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        virtualKey = 0x70 + (key - Qt::Key_F1);
    } else {
        for (const KeyRow& row : kKeys)
            if (row.qtKey == key) {
                virtualKey = row.virtualKey;
                types = row.types;
            }
        if (!virtualKey) return fail("这个键不能用作全局快捷键");
    }
    if (chord & Qt::ControlModifier) modifiers |= platform::kHotkeyCtrl;
    if (chord & Qt::AltModifier) modifiers |= platform::kHotkeyAlt;
    if ((chord & Qt::ShiftModifier) || isShiftedPunctuation(key)) modifiers |= platform::kHotkeyShift;
    if (chord & Qt::MetaModifier) modifiers |= platform::kHotkeyMeta;
    if (types && !(modifiers & (platform::kHotkeyCtrl | platform::kHotkeyAlt | platform::kHotkeyMeta)))
        return fail("打字的键要和 Ctrl、Alt 或 Win 键一起按");
    return true;
}

QString HotkeyText(const QKeySequence& keys) {
    return keys.isEmpty() ? QStringLiteral("无") : keys.toString(QKeySequence::PortableText);
}
