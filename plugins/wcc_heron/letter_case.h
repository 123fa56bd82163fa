// The list pattern character: the first byte of the caller's letter, with only
// "a" to "z" raised to upper case. Done by hand so that no locale (and no code
// page) can change it: bytes from 0x80 on stay as they are.
#pragma once

namespace heron {

constexpr char ListPatternCharacter(const char* letter) {
    char first = letter[0];
    if (first >= 'a' && first <= 'z') {
        return static_cast<char>(first - ('a' - 'A'));
    }
    return first;
}

}  // namespace heron
