// Hex digits for keys and signatures.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::sequence {

// Lower-case hex digits of the bytes.
std::string FormatHex(std::span<const unsigned char> bytes);
// The same digits written to `digits`, which has room for two per byte.
void FormatHexInto(std::span<const unsigned char> bytes, char* digits);

// The bytes of exactly `byteCount` * 2 hex digits (either case); nullopt for
// any other length or any other character.
std::optional<std::vector<unsigned char>> ParseHex(std::string_view digits, std::size_t byteCount);

}  // namespace arvendel::sequence
