#include "widetext.h"

#include <windows.h>

namespace platform::win32 {

namespace {

std::wstring convert(UINT codePage, DWORD flags, const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), length, &wide[0], needed);
    return wide;
}

} // namespace

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    // The flag makes the call fail on invalid UTF-8. As text is not empty here, an empty result
    // means failure and selects the fallback.
    std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    return wide.empty() ? convert(CP_ACP, 0, text) : wide;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string bytes(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &bytes[0], needed, nullptr, nullptr);
    return bytes;
}

} // namespace platform::win32
