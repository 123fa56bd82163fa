/*
 * Turns bytes into lower-case hex digits and back. FormatHex only sizes a string for FormatHexInto
 * to fill, high half of each byte first. ParseHex settles the length before it looks at a digit
 * and gives up at the first bad pair.
 */
#include "hex_text.h"

namespace arvendel::sequence {

namespace {

// -1 marks a character that is no hex digit; ParseHex tests for it before it shifts.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void FormatHexInto(std::span<const unsigned char> bytes, char* digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        *digits++ = kDigits[byte >> 4];
        *digits++ = kDigits[byte & 0x0F];
    }
}

std::string FormatHex(std::span<const unsigned char> bytes) {
    std::string text(bytes.size() * 2, '\0');
    FormatHexInto(bytes, text.data());
    return text;
}

std::optional<std::vector<unsigned char>> ParseHex(std::string_view digits, std::size_t byteCount) {
    if (digits.size() != byteCount * 2) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(byteCount);
    for (std::size_t i = 0; i < byteCount; ++i) {
        const int high = DigitValue(digits[2 * i]);
        const int low = DigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // The digits "a7" give 10 and 7, and 10 << 4 | 7 is 167, the byte 0xA7.
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return bytes;
}

}  // namespace arvendel::sequence
