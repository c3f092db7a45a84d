// Typing text with XTest on the script thread's connection: each character by a key of the current keymap at
// the shift level that gives it (the modifiers locked for that key only), otherwise by a spare key code (one
// without symbols) mapped to the character's keysym while the text is typed and given back afterwards.
#pragma once

#include <string>

namespace platform::x11 {

class ScriptConnection;

enum class TypeResult { Ok, NoDisplay, NoSpareKey };

// characters as TypedCharacters gives them, without control characters. NoSpareKey, with nothing typed, when a
// character is on no key and the keyboard has no spare key code; untyped is then that character.
TypeResult typeText(ScriptConnection& connection, const std::u32string& characters, char32_t& untyped);

} // namespace platform::x11
