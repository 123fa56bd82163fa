// Little-endian fields of the ZIP records.
#pragma once

#include <cstdint>
#include <string>

namespace arvendel::sequence {

// Reads and writes 16- and 32-bit numbers lowest byte first, by shifting single bytes, so neither
// the machine's byte order nor the alignment of the pointer matters. The caller provides enough
// bytes behind each pointer.
inline std::uint16_t Load16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t Load32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void Store16(unsigned char* p, std::uint16_t value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

// Takes 32 bits but writes just the low 16.
inline void Append16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first: 0x12345678 is appended as 78 56 34 12.
inline void Append32(std::string& out, std::uint32_t value) {
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}

}  // namespace arvendel::sequence
