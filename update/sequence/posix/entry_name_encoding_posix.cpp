// Linux platform code: entry names from code page 437 (or UTF-8) to UTF-8, and which
// names the file system takes for the same file.
#include <cstdint>

#include "entry_name_encoding.h"
#include "package_error.h"

namespace arvendel::sequence {

namespace {

// Code page 437, bytes 0x80 to 0xFF, as Unicode code points.
constexpr std::uint16_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Covers code points up to 0xFFFF in one to three bytes, which is enough for the 16-bit table
// entries. For example, 0x00E9 becomes C3 A9, and 0x2591 becomes E2 96 91.
void AppendUtf8(std::string& text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t codePoint;
        // ASCII bytes stand alone. For the longer forms the lead byte fixes the length and gives
        // the top bits. Bytes 0x80 to 0xC1 end in the last branch: they are continuation bytes, or
        // leads that could only start an overlong form.
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Subtracting from the size keeps the test free of overflow, and it must come before the
        // loop below, which reads up to text[i + length - 1].
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to the
        // surrogate 0xD800, and F4 90 80 80 to 0x110000.
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

// A flagged name is checked and returned byte for byte; an unflagged one cannot fail, since each
// byte value has a mapping.
std::string NativeEntryName(std::string_view storedName, bool flaggedUtf8) {
    if (flaggedUtf8) {
        if (!IsValidUtf8(storedName)) {
            throw PackageError("damaged archive: an entry name flagged as UTF-8 is not UTF-8");
        }
        return std::string(storedName);
    }
    std::string name;
    // A lower bound only, as bytes from 0x80 up grow to two or three.
    name.reserve(storedName.size());
    for (char c : storedName) {
        const auto byte = static_cast<unsigned char>(c);
        // Byte 0x82 reads table index 2, which is 0x00E9.
        AppendUtf8(name, byte < 0x80 ? byte : kCodePage437High[byte - 0x80]);
    }
    return name;
}

// Compares bytes, so "Readme" and "README" are two files, and so are composed and decomposed forms
// of an accented letter.
bool NamesSameFile(std::string_view component, std::string_view fileName) {
    return component == fileName;
}

}  // namespace arvendel::sequence
