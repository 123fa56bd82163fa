// Windows platform code: entry names from the OEM code page (or UTF-8) through
// the ANSI code page to the UTF-8 of the file layer's wide calls, and which
// names the file system takes for the same file.
#include <windows.h>

#include <algorithm>

#include "entry_name_encoding.h"
#include "package_error.h"
#include "wide_path.h"

namespace arvendel::sequence {

std::string NativeEntryName(std::string_view storedName, bool flaggedUtf8) {
    if (storedName.empty()) {
        return {};
    }
    const UINT codePage = flaggedUtf8 ? CP_UTF8 : CP_OEMCP;
    const DWORD flags = flaggedUtf8 ? MB_ERR_INVALID_CHARS : 0;
    const int storedLength = static_cast<int>(storedName.size());
    const int wideLength =
        MultiByteToWideChar(codePage, flags, storedName.data(), storedLength, nullptr, 0);
    if (wideLength <= 0) {
        throw PackageError(flaggedUtf8
                               ? "damaged archive: an entry name flagged as UTF-8 is not UTF-8"
                               : "damaged archive: an entry name cannot be converted");
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, flags, storedName.data(), storedLength, wide.data(), wideLength);
    // No best-fit mapping: a character without an ANSI form becomes '?',
    // which no file name may hold, rather than some look-alike.
    const int ansiLength = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                               wideLength, nullptr, 0, nullptr, nullptr);
    if (ansiLength <= 0) {
        throw PackageError("damaged archive: an entry name cannot be converted");
    }
    std::string ansi(static_cast<std::size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(),
                        ansiLength, nullptr, nullptr);
    // The name as the ANSI code page has it, in the paths' UTF-8.
    const int ansiWideLength = MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, nullptr, 0);
    std::wstring ansiWide(static_cast<std::size_t>(ansiWideLength > 0 ? ansiWideLength : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, ansiWide.data(), ansiWideLength);
    return Utf8Path(ansiWide);
}

bool NamesSameFile(std::string_view component, std::string_view fileName) {
    // "name:stream" is a stream of the file "name", "name::$DATA" its data.
    component = component.substr(0, component.find(':'));
    while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        component.remove_suffix(1);
    }
    // The names asked about are ASCII: their letters' case is what can differ.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return component.size() == fileName.size() &&
           std::equal(component.begin(), component.end(), fileName.begin(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace arvendel::sequence
