// Text to type, as the characters each backend sends: UTF-8 decoded into code points, a line break (LF, CR LF
// or a lone CR) as one '\n' that backends type as Return, a tab as '\t' that they type as Tab.
#pragma once

#include <string>

namespace platform {

// Bytes that are not UTF-8 become U+FFFD.
std::u32string TypedCharacters(const std::string& utf8);

// The UTF-8 bytes of one code point.
std::string Utf8Of(char32_t c);

// Failed's reason for text with a character no keyboard types; empty when every character can be typed.
std::string UntypableReason(const std::u32string& characters);

// A character no keyboard types: a control character other than tab and the line breaks.
inline bool IsUntypable(char32_t c) {
    return (c < 0x20 && c != U'\t' && c != U'\n') || (c >= 0x7f && c < 0xa0) || (c >= 0xd800 && c < 0xe000) ||
           c > 0x10ffff;
}

} // namespace platform
