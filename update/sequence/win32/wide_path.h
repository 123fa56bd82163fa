// Windows platform code: UTF-8 paths to and from the system's UTF-16, for its
// wide calls.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace arvendel::sequence {

// Malformed UTF-8 does not throw: with flags of 0 the system puts replacement characters in its
// place.
inline std::wstring WidePath(std::string_view utf8) {
    // The system call treats a zero length as an error, so an empty path is answered before it.
    if (utf8.empty()) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    // With no output buffer this call only counts UTF-16 units; the second one fills a string of
    // exactly that size. As the length is given, no terminator is counted: the two bytes of "é"
    // become one unit.
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
    return wide;
}

inline std::string Utf8Path(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    // Counts first and fills second, as in WidePath. The last two arguments have to be null for
    // CP_UTF8, or the call fails.
    const int utf8Length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8Length > 0 ? utf8Length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), utf8Length, nullptr, nullptr);
    return utf8;
}

}  // namespace arvendel::sequence
