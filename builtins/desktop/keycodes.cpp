/*
 * Builds the table from key names to Windows virtual-key codes that the keyboard statements
 * search. Letters, digits and function keys are computed from their consecutive codes, the rest
 * come from a list. Lookups are exact, so a new name must be in lower case.
 */
#include "keycodes.h"

namespace {

QMap<QString, int> buildKeyCodes() {
    QMap<QString, int> codes;
    for (char c = 'a'; c <= 'z'; ++c)
        codes.insert(QString(QChar(c)), c - 'a' + 0x41);
    // Digits are the keypad digits, not the main row.
    for (int d = 0; d <= 9; ++d)
        codes.insert(QString::number(d), 0x60 + d);
    // f1 gives 0x70 and f12 gives 0x7B.
    for (int f = 1; f <= 12; ++f)
        codes.insert(QStringLiteral("f%1").arg(f), 0x70 + f - 1);
    // Several names may share one code, as pageup and pgup do with 0x21.
    const struct {
        const char* name;
        int code;
    } named[] = {
        {"esc", 0x1B},      {"enter", 0x0D},      {"tab", 0x09},    {"capslock", 0x14},  {"shift", 0x10},
        {"ctrl", 0x11},     {"alt", 0x12},        {"space", 0x20},  {"backspace", 0x08}, {"lwin", 0x5B},
        {"rwin", 0x5C},     {"mouseright", 0x5D}, {"insert", 0x2D}, {"home", 0x24},      {"pageup", 0x21},
        {"pagedown", 0x22}, {"pgup", 0x21},       {"pgdn", 0x22},   {"end", 0x23},       {"delete", 0x2E},
        {"del", 0x2E},      {"left", 0x25},       {"up", 0x26},     {"right", 0x27},     {"down", 0x28},
        {"numlock", 0x90},  {"nmlk", 0x90},       {".", 0x6E},      {"*", 0x6A},         {"+", 0x6B},
        {"-", 0x6D},        {"/", 0x6F},          {"=", 0xBB},
    };
    for (const auto& key : named)
        codes.insert(QString::fromLatin1(key.name), key.code);
    return codes;
}

} // namespace

const QMap<QString, int>& KeyCodes() {
    // A local static is initialised once even when threads make the first call together.
    static const QMap<QString, int> codes = buildKeyCodes();
    return codes;
}
