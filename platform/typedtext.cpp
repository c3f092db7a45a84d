#include "typedtext.h"

#include <cstdio>

namespace platform {

namespace {

// The code point that starts at bytes[i], i moved past it.
char32_t nextCodePoint(const std::string& bytes, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    const int length = lead >= 0xc2 && lead < 0xe0   ? 2
                       : lead >= 0xe0 && lead < 0xf0 ? 3
                       : lead >= 0xf0 && lead < 0xf5 ? 4
                                                     : 0;
    if (length == 0) return 0xfffd;
    char32_t c = lead & (0xff >> (length + 1));
    for (int k = 1; k < length; ++k) {
        if (i >= bytes.size() || (byte(i) & 0xc0) != 0x80) return 0xfffd;
        c = (c << 6) | (byte(i++) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || (c >= 0xd800 && c < 0xe000) || c > 0x10ffff) return 0xfffd;
    return c;
}

} // namespace

std::u32string TypedCharacters(const std::string& utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodePoint(utf8, i);
        if (c == U'\r') {
            if (i < utf8.size() && utf8[i] == '\n') ++i;
            c = U'\n';
        }
        out.push_back(c);
    }
    return out;
}

std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

std::string UntypableReason(const std::u32string& characters) {
    for (char32_t c : characters)
        if (IsUntypable(c)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned int>(c));
            return std::string("文字中有键盘不能输入的控制字符(") + code + ")";
        }
    return std::string();
}

} // namespace platform
