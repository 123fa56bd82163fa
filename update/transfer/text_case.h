// Comparisons of ASCII texts without regard to letter case, as header names
// and host names are compared.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace arvendel::transfer {

inline bool SameLetterNoCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), SameLetterNoCase);
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace arvendel::transfer
