/*
 * Translates between Windows virtual-key codes and X KeySyms. Ranges that run in parallel on both
 * sides are computed by offset, and the other keys come from a table. The reverse direction has no
 * table of its own but searches the forward one, so a new row serves both. In both directions 0
 * stands for no match.
 */
#include "keysyms.h"

#include <X11/keysym.h>

namespace platform::x11 {

namespace {

// One pair of the table. A KeySym may appear in several rows, as the left Shift does under 0x10
// and 0xA0.
struct VirtualKeyRow {
    int virtualKey;
    unsigned long keySym;
};

// Named keys; letters, digits, keypad digits and function keys are ranges below.
constexpr VirtualKeyRow kNamedKeys[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},         {0x0C, XK_Clear},        {0x0D, XK_Return},
    {0x10, XK_Shift_L},     {0x11, XK_Control_L},   {0x12, XK_Alt_L},        {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},   {0x1B, XK_Escape},      {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},        {0x23, XK_End},         {0x24, XK_Home},         {0x25, XK_Left},
    {0x26, XK_Up},          {0x27, XK_Right},       {0x28, XK_Down},         {0x2C, XK_Print},
    {0x2D, XK_Insert},      {0x2E, XK_Delete},      {0x5B, XK_Super_L},      {0x5C, XK_Super_R},
    {0x5D, XK_Menu}, // the context-menu key
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},      {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},   {0x90, XK_Num_Lock},     {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},     {0xA1, XK_Shift_R},     {0xA2, XK_Control_L},    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},       {0xBA, XK_semicolon},    {0xBB, XK_equal}, // main-row "="
    {0xBC, XK_comma},       {0xBD, XK_minus},       {0xBE, XK_period},       {0xBF, XK_slash},
    {0xC0, XK_grave},       {0xDB, XK_bracketleft}, {0xDC, XK_backslash},    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
};

} // namespace

unsigned long KeySymForVirtualKey(int virtualKey) {
    // Digits follow each other in both sets: 0x35 is 5 past 0x30 and gives XK_0 + 5, which is
    // XK_5.
    if (virtualKey >= 0x30 && virtualKey <= 0x39) return XK_0 + static_cast<unsigned long>(virtualKey - 0x30);
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) // the lower-case KeySym: Shift or CapsLock give the capital
        return XK_a + static_cast<unsigned long>(virtualKey - 0x41);
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return XK_KP_0 + static_cast<unsigned long>(virtualKey - 0x60);
    // 0x70 to 0x87 are 24 codes, F1 to F24; 0x7B is 11 past the start and gives XK_F12.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return XK_F1 + static_cast<unsigned long>(virtualKey - 0x70);
    for (const VirtualKeyRow& row : kNamedKeys)
        if (row.virtualKey == virtualKey) return row.keySym;
    return 0; // NoSymbol
}

int VirtualKeyForKeySym(unsigned long keySym) {
    // The forward direction yields only lower-case letters, so capitals would not be found by the
    // search below.
    if (keySym >= XK_A && keySym <= XK_Z) return 0x41 + static_cast<int>(keySym - XK_A);
    // The lowest code wins: XK_Shift_L gives 0x10, not 0xA0, while XK_Shift_R is found only at
    // 0xA1.
    for (int virtualKey = 0x01; virtualKey <= 0xFE; ++virtualKey)
        if (KeySymForVirtualKey(virtualKey) == keySym) return virtualKey;
    return 0;
}

// These symbols normally sit on the keypad's NumLock level; without it the same keys give Home,
// arrows, Delete and the like. Keypad operators such as XK_KP_Add do not depend on it.
bool KeySymNeedsNumLock(unsigned long keySym) {
    return (keySym >= XK_KP_0 && keySym <= XK_KP_9) || keySym == XK_KP_Decimal;
}

} // namespace platform::x11
