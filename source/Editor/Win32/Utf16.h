// UTF-8 to UTF-16 at the Win32 boundary: every text the editor shows is UTF-8 inside and
// converted just before a Win32 or GDI+ call. Any thread.
#pragma once

#include <windows.h>

#include <climits>
#include <string>

namespace tarrabel {

// An empty text for an empty or unconvertible one.
inline std::wstring utf16(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

}  // namespace tarrabel
